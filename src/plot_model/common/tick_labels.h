#pragma once
// Numbers on plot axes and numbers the user types, in the interface language.

#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// The decimals that write a tick step exactly (0.5 → 1, 0.25 → 2, 0.02 → 2, 10 → 0), so that
// neighbouring ticks never read alike. Steps that are not positive and finite give 0.
int step_decimals(double step);

// A tick of an axis whose ticks are `step` apart: rounded to step_decimals(step) decimals,
// without trailing zeros (0, 0.5, 1, 1.5), through localize_numbers. A tick that rounds to
// zero reads 0, never −0.
std::string value_tick_label(double value, double step);

// A typed number for a setting: parse_localized_number, but only a finite number, so that
// "inf" or "nan" typed into a field never becomes a setting.
std::optional<double> parse_setting_number(std::string_view text);

}  // namespace vexo
