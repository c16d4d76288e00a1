/*
 * Turns a curve into the numbers and texts the instruments paint. Reads start at curve_samples,
 * which picks the time and value lists; value_near then takes the nearest sample, and
 * value_at_cursor applies the curve's shift first. Ranges come from fixed bounds or the curve's
 * own, and both paths fall back to a finite span. The samples are spans, so the curve and session
 * must outlive them.
 */
#include "plot_model/instruments/instrument_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>

#include "plot_model/time/time_readout.h"

namespace vexo {

namespace {

// (lo, hi) when it is a range, a single value padded, (0, 1) when a bound is not finite.
std::pair<double, double> finite_range_or_unit(double lo, double hi) {
  // Finiteness goes first, as padding an infinite bound would give no usable range. Bounds in
  // reverse order are padded around lo: (10, 4) becomes (9.5, 10.5).
  if (!std::isfinite(lo) || !std::isfinite(hi)) return {0.0, 1.0};
  if (hi > lo) return {lo, hi};
  return padded_single_value(lo);
}

}  // namespace

CurveSamples curve_samples(const PlotCurve& curve, const Dataset& session) {
  std::span<const double> cached;
  if (curve.display_values) cached = curve.display_values->values;
  if (curve.channel < session.channels.size()) {
    const Channel& ch = session.channels[curve.channel];
    // Displayed values win whenever they exist, even as an empty list.
    return {effective_time(session, ch), curve.display_values ? cached : ch.values};
  }
  return {session.time, cached};
}

double value_near(const CurveSamples& samples, double t) {
  return value_nearest(samples.times, samples.values, t);
}

double value_at_cursor(const PlotCurve& curve, const Dataset& session, double cursor) {
  // With a shift of 2, a cursor at 10 reads the sample nearest 8.
  return value_near(curve_samples(curve, session), cursor - curve.shift_x);
}

std::pair<double, double> padded_single_value(double v) {
  // The 0.5 floor keeps the span open near zero: 3 gives (2.5, 3.5), while 100 gives (95, 105).
  const double g = std::max(0.05 * std::abs(v), 0.5);
  return {v - g, v + g};
}

std::pair<double, double> curve_value_range(const PlotCurve& curve) {
  // The curve holds (0, 1) for a flat series; the value itself says more.
  if (curve.flat_value) return padded_single_value(*curve.flat_value);
  return finite_range_or_unit(curve.full_min, curve.full_max);
}

std::pair<double, double> instrument_range(const PlotCurve& curve, const Dataset& session) {
  if (const auto* fixed = std::get_if<CurveYModeFixed>(&curve.y_mode))
    return finite_range_or_unit(fixed->min, fixed->max);
  return curve_value_range(curve);
}

// The format writes "nan"; the views write NaN.
std::string three_decimals(double v) {
  return std::isnan(v) ? std::string("NaN") : fmt::format("{:.3f}", v);
}

std::string value_text(double v) { return std::isfinite(v) ? three_decimals(v) : "—"; }

std::string value_with_unit(double v, std::string_view unit) {
  if (!std::isfinite(v)) return "—";
  // An empty unit leaves a trailing blank, which the loop trims. The cast there matters because
  // isspace is undefined for negative chars, such as UTF-8 bytes.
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
  // Negated so that NaN also gets 0 decimals.
  if (!(step < 1.0)) return 0;
  if (!(step > 0.0) || !std::isfinite(step)) return 6;
  // For 0.05 the logarithm is about -1.3, its floor -2, hence 2 decimals.
  return std::min(static_cast<int>(-std::floor(std::log10(step))), 6);
}

}  // namespace vexo
