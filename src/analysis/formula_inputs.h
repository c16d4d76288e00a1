#pragma once
// The channels a formula reads that the dataset does not hold: a formula kept from another
// file (a layout, a session saved elsewhere) names them, and its channel stays empty until
// they come back.

#include <string>
#include <string_view>
#include <vector>

#include "data/dataset.h"

namespace vexo {

// The names of the formula text that read neither a channel of `ds`, nor a constant, nor a
// function, as written and each once, in the order of their first use. Empty when the text
// does not read to the end (its own error tells the user what is wrong).
std::vector<std::string> missing_formula_inputs(const Dataset& ds, std::string_view text);

// "manquants : a, b" / "missing: a, b"; empty without a name.
std::string missing_inputs_note(const std::vector<std::string>& names);

}  // namespace vexo
