#include "plot_model/common/tick_labels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "VexoFramework/number_parse.h"
#include "base/saturate.h"
#include "i18n/i18n.h"

namespace vexo {
namespace {

// Beyond the digits a double holds, more decimals only write noise.
constexpr int kSignificantDigits = 15;
// A step as small as the smallest normal double needs about 308 decimals; more never help.
constexpr int kMaxDecimals = 330;

}  // namespace

int step_decimals(double step) {
  if (!(step > 0.0) || !std::isfinite(step)) return 0;
  // Decimals of the step's leading digit, then one more until the step reads exactly: a step
  // made by floating-point arithmetic (0.1 × 3) is exact within a few units of its last digit.
  const int lead = std::clamp(saturating_cast<int>(-std::floor(std::log10(step))), 0, kMaxDecimals);
  for (int d = lead; d < std::min(lead + kSignificantDigits, kMaxDecimals); ++d) {
    const double scaled = step * std::pow(10.0, d);
    if (std::abs(scaled - std::round(scaled)) <= 1e-9 * scaled) return d;
  }
  return std::min(lead + kSignificantDigits, kMaxDecimals);
}

std::string value_tick_label(double value, double step) {
  const int decimals = step_decimals(step);
  std::string text = fmt::format("{:.{}f}", value, decimals);
  // Each tick with no more digits than it needs: 0, 0.5, 1, 1.5.
  if (decimals > 0 && text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  // A tick at zero computed as −1e-17 must not read "−0.0".
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return localize_numbers(std::move(text));
}

std::optional<double> parse_setting_number(std::string_view text) {
  const auto value = fw::parse_localized_number(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace vexo
