#include "plot_window/instrument_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>

#include "plot_window/time_readout.h"

namespace vexo {

namespace {

// The value of a flat series. The curve keeps (0, 1) both for a series whose finite values
// are all equal and for one without any; a first finite sample away from the mean rules a
// flat series out at once (the mean of equal values may differ from them by rounding, never
// by more than this). A series that really spans 0 to 1 may start on its mean, so the rest is
// checked before the value is taken.
std::optional<double> flat_value(const PlotCurve& curve, std::span<const double> values) {
  if (curve.full_min != 0.0 || curve.full_max != 1.0) return std::nullopt;
  const auto first = std::find_if(values.begin(), values.end(),
                                  [](double v) { return std::isfinite(v); });
  if (first == values.end()) return std::nullopt;
  const double v = *first;
  if (!(std::abs(v - curve.mean) <= 1e-9 * std::max(std::abs(v), 1e-300))) return std::nullopt;
  for (auto it = first; it != values.end(); ++it) {
    if (std::isfinite(*it) && *it != v) return std::nullopt;
  }
  return v;
}

}  // namespace

CurveSamples curve_samples(const PlotCurve& curve, const Dataset& session) {
  std::span<const double> cached;
  if (curve.display_values) cached = curve.display_values->values;
  if (curve.channel < session.channels.size()) {
    const Channel& ch = session.channels[curve.channel];
    return {effective_time(session, ch), curve.display_values ? cached : ch.values};
  }
  return {session.time, cached};
}

double value_near(const CurveSamples& samples, double t) {
  return value_nearest(samples.times, samples.values, t);
}

double value_at_cursor(const PlotCurve& curve, const Dataset& session, double cursor) {
  return value_near(curve_samples(curve, session), cursor - curve.shift_x);
}

std::pair<double, double> padded_single_value(double v) {
  const double g = std::max(0.05 * std::abs(v), 0.5);
  return {v - g, v + g};
}

std::pair<double, double> instrument_range(const PlotCurve& curve, const Dataset& session) {
  double lo = curve.full_min;
  double hi = curve.full_max;
  if (const auto* fixed = std::get_if<CurveYModeFixed>(&curve.y_mode)) {
    lo = fixed->min;
    hi = fixed->max;
  } else if (const auto flat = flat_value(curve, curve_samples(curve, session).values)) {
    return padded_single_value(*flat);
  }
  if (!std::isfinite(lo) || !std::isfinite(hi)) return {0.0, 1.0};
  if (hi > lo) return {lo, hi};
  return padded_single_value(lo);
}

// The format writes "nan"; the views write NaN.
std::string three_decimals(double v) {
  return std::isnan(v) ? std::string("NaN") : fmt::format("{:.3f}", v);
}

std::string value_text(double v) { return std::isfinite(v) ? three_decimals(v) : "—"; }

std::string value_with_unit(double v, std::string_view unit) {
  if (!std::isfinite(v)) return "—";
  std::string out = fmt::format("{} {}", three_decimals(v), unit);
  while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
  return out;
}

std::string_view curve_unit(const PlotCurve& curve, const Dataset& session) {
  if (curve.channel >= session.channels.size()) return {};
  const Channel& ch = session.channels[curve.channel];
  return ch.cal ? std::string_view(ch.cal->unit) : std::string_view();
}

int scale_decimals(double step) {
  if (!(step < 1.0)) return 0;
  if (!(step > 0.0) || !std::isfinite(step)) return 6;
  return std::min(static_cast<int>(-std::floor(std::log10(step))), 6);
}

}  // namespace vexo
