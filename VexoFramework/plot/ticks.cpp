/*
 * Turns an axis range and its pixel length into tick positions and their text. The step from
 * tick_step feeds both tick_values and plain_tick_label. Its 0 for unusable input makes
 * tick_values return an empty list.
 */
#include "VexoFramework/plot/ticks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vexo::fw::plot {

double tick_step(Range range, double pixels, double min_spacing) {
  if (!range.usable() || !(pixels >= 1.0) || !std::isfinite(pixels) || !(min_spacing > 0.0)) {
    return 0.0;
  }
  // A span of 10 over 500 pixels with spacing 60 gives raw 1.2 and p 1, so m = 2 wins and ticks
  // stand 100 pixels apart.
  const double raw = range.span() * min_spacing / pixels;
  if (!(raw > 0.0) || !std::isfinite(raw)) return 0.0;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    // The tolerance keeps an exact 0.2 from rounding up to 0.5.
    if (m * p >= raw * (1.0 - 1e-12)) return m * p;
  }
  return 10.0 * p;
}

void tick_values(Range range, double step, std::vector<double>& out, int max_count) {
  out.clear();
  if (!range.usable() || !(step > 0.0) || !std::isfinite(step)) return;
  // The tolerance keeps a tick whose range end misses a multiple only by rounding.
  const double first = std::ceil(range.min / step - 1e-9);
  const double last = std::floor(range.max / step + 1e-9);
  if (!std::isfinite(first) || !std::isfinite(last) || last - first + 1.0 > max_count) return;
  for (double k = first; k <= last; k += 1.0) {
    double v = k * step;
    if (std::abs(v) < step * 1e-9) v = 0.0;
    out.push_back(v);
  }
}

std::string plain_tick_label(double value, double step) {
  int decimals = 0;
  if (step > 0.0 && std::isfinite(step)) {
    // Step 0.05 gives 1.301, rounded up to 2 decimals.
    decimals = static_cast<int>(std::clamp(std::ceil(-std::log10(step) - 1e-9), 0.0, 15.0));
  }
  if (!std::isfinite(value)) return fmt::format("{}", value);
  std::string s = fmt::format("{:.{}f}", value, decimals);
  // A tiny negative value rounds to "-0" or "-0.00": show it unsigned.
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

}  // namespace vexo::fw::plot
