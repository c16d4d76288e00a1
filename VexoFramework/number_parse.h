#pragma once
// The one reader of numbers the user types, in either language: a decimal comma or point,
// the minus sign U+2212 or a hyphen-minus.

#include <optional>
#include <string>
#include <string_view>

namespace vexo::fw {

std::optional<double> parse_localized_number(std::string_view text);

// Fixed notation with six decimals, trailing zeros and a trailing point removed; a
// non-finite number gives "0".
std::string format_number_trimmed(double value);

}  // namespace vexo::fw
