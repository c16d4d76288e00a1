#pragma once
// Services of features that come later (the circuit library), in the
// least form the shell needs: each says "nothing to add" until its feature replaces it.

#include <optional>
#include <vector>

#include "base/result.h"
#include "data/circuit_library.h"
#include "data/dataset.h"

namespace vexo {

// The circuits of "circuits.json" in the user's folder; empty when there is no such folder or
// the file is missing or unreadable.
Library load_circuit_library();

// Writes the library to "circuits.json" (nothing without a user folder). The error is the
// reason the file could not be written; the library in memory stays as it is.
Result<void> save_circuit_library(const Library& library);

}  // namespace vexo
