#include "plot_model/xy/xy_fit.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "analysis/poly_fit.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/xy/xy_model.h"

namespace vexo {

namespace {

// Fits use every s-th pair so that the matrix stays below 40 000 rows.
constexpr std::size_t kFitRowsPerStride = 20000;

// "+1.234568e3": printf's exponent form with the exponent's '+' and leading zeros removed.
// NaN and the infinities print as printf writes them with a sign ("+nan", "+inf", "-inf").
std::string coefficient_text(double value) {
  char buf[64];
  const int len = std::snprintf(buf, sizeof buf, "%+.6e", value);
  std::string text(buf, len > 0 ? static_cast<std::size_t>(len) : 0);
  const std::size_t e = text.find('e');
  if (e == std::string::npos || e + 1 >= text.size()) return text;
  std::size_t digits = e + 1;
  std::string exponent;
  if (text[digits] == '-') exponent = "-";
  if (text[digits] == '-' || text[digits] == '+') ++digits;
  while (digits + 1 < text.size() && text[digits] == '0') ++digits;
  exponent += text.substr(digits);
  if (exponent == "-0") exponent = "0";
  return text.substr(0, e + 1) + exponent;
}

void refit(PlotCurve& curve, unsigned requested, const FitXKey& x_key, std::span<const double> xs,
           const Dataset& session) {
  const std::span<const double> ys = xy_samples(curve, session);
  const std::size_t m = std::min(xs.size(), ys.size());
  const std::size_t stride = std::max<std::size_t>(1, m / kFitRowsPerStride);
  curve.fit_coeffs = least_squares_polynomial(xs, ys, xy_fit_working_degree(requested), stride);
  if (curve.fit_coeffs) {
    curve.fit_degree = requested;
    curve.fit_x = x_key;
  } else {
    curve.fit_x.reset();
  }
}

}  // namespace

unsigned xy_fit_working_degree(unsigned requested) {
  return requested == 0 ? 1u : std::min(requested, 6u);
}

void update_xy_fits(PlotWindow& window, const Dataset& session) {
  std::span<const double> xs;
  std::optional<FitXKey> x_key;
  if (!window.xy_x_curves.empty()) {
    const PlotCurve& x = window.xy_x_curves.front();
    xs = xy_samples(x, session);
    x_key = FitXKey{x.channel, x.data_version, SeriesAddress::of(xs)};
  }
  for (PlotCurve& curve : window.curves) {
    // A curve whose channel left the session keeps no fit: the refresh that drops its values
    // then leaves the coefficients in place.
    if (!curve.best_fit || !x_key || xy_samples(curve, session).empty()) {
      curve.fit_coeffs.reset();
      curve.fit_x.reset();
      continue;
    }
    const bool current =
        curve.fit_coeffs && curve.fit_degree == *curve.best_fit && curve.fit_x == x_key;
    if (!current) refit(curve, *curve.best_fit, *x_key, xs, session);
  }
}

std::string format_polynomial(std::span<const double> coeffs) {
  std::string out = "y =";
  bool any = false;
  for (std::size_t k = coeffs.size(); k-- > 0;) {
    if (coeffs[k] == 0.0) continue;  // NaN compares unequal, so it is written
    std::string term = coefficient_text(coeffs[k]);
    if (k == 1) {
      term += "·x";
    } else if (k >= 2) {
      term += "·x^" + std::to_string(k);
    }
    out += ' ';
    out += localize_numbers(std::move(term));
    any = true;
  }
  return any ? out : "y = 0";
}

std::string best_fit_copy_text(const std::vector<PlotCurve>& curves, const Dataset& session) {
  std::string out;
  for (const PlotCurve& curve : curves) {
    if (!curve.fit_coeffs) continue;
    out += curve_label(session, curve);
    out += '\t';
    out += std::to_string(curve.fit_degree);
    out += '\t';
    out += format_polynomial(*curve.fit_coeffs);
    out += '\n';
  }
  return out;
}

}  // namespace vexo
