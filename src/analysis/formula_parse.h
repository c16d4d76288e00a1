#pragma once
// Turns a formula text into an expression tree against a dataset's channels, or into the
// error the user reads, in the language current when parsing. Formulas come from layout and
// session files too, so the tree is bounded: deeper or larger trees are refused with their
// own error rather than parsed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/formula_expr.h"
#include "base/result.h"
#include "data/dataset.h"

namespace vexo {

// Deepest tree accepted (a leaf is depth 1), counted on the tree itself, so that a long
// left-associative chain such as 1+1+…+1 is refused like a deep nesting.
inline constexpr std::size_t kMaxFormulaDepth = 256;
// Most nodes accepted in one tree.
inline constexpr std::size_t kMaxFormulaNodes = 10000;

// The channel a name in a formula reads: the exact name, then the name in any case of its
// ASCII letters, then the same after a merged source's "<source>:" prefix.
std::optional<std::size_t> formula_channel_for(const Dataset& ds, std::string_view name);

// Whether a name that reads no channel is one of the formula's constants (t, time, pi, e, g).
bool is_formula_constant(std::string_view name);

Result<ParsedFormula> parse_formula(const Dataset& ds, std::string_view text);

// How a channel is written in a formula whatever its name holds: "[" + name + "]", each "]"
// of the name doubled, as the bracketed form reads "]]" as one "]". Leading and trailing
// white space does not survive, since a bracketed name is trimmed.
std::string bracketed_channel_name(std::string_view name);

}  // namespace vexo
