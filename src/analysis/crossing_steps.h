#pragma once
// The crossing test of one track step against one line, and the cheap check that sets a run
// of steps aside when none of them can pass it. Shared by the passes over a materialised
// track and over the position channels, so that both find the same crossings to the bit.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "data/lap.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexo {

inline constexpr double kCrossingDegToRad = 3.14159265358979323846 / 180.0;
inline constexpr double kCrossingInf = std::numeric_limits<double>::infinity();

// One line in its local plane: point (lat, lng) maps to x = (lng − lng0) × kx,
// y = (lat − lat0) × ky.
struct LocalLine {
  double lat0 = 0.0;
  double lng0 = 0.0;
  double kx = 0.0;
  double ky = 110574.0;
  double ax = 0.0, ay = 0.0;  // end a
  double dx = 0.0, dy = 0.0;  // b − a
};

inline LocalLine local_line(const Seg& line) {
  LocalLine l;
  l.lat0 = (line.a[0] + line.b[0]) / 2;
  l.lng0 = (line.a[1] + line.b[1]) / 2;
  l.kx = 111320.0 * std::cos(l.lat0 * kCrossingDegToRad);
  l.ax = (line.a[1] - l.lng0) * l.kx;
  l.ay = (line.a[0] - l.lat0) * l.ky;
  l.dx = (line.b[1] - l.lng0) * l.kx - l.ax;
  l.dy = (line.b[0] - l.lat0) * l.ky - l.ay;
  return l;
}

// The cross products of step P → Q: den = D × S, nu = D × (A − P), nw = S × (A − P).
struct Step {
  double den, nu, nw;
};

inline Step step_of(const LocalLine& l, const std::array<double, 2>& p,
                    const std::array<double, 2>& q) {
  const double px = (p[1] - l.lng0) * l.kx;
  const double py = (p[0] - l.lat0) * l.ky;
  const double sx = (q[1] - l.lng0) * l.kx - px;
  const double sy = (q[0] - l.lat0) * l.ky - py;
  const double apx = l.ax - px;
  const double apy = l.ay - py;
  return {l.dx * sy - l.dy * sx, l.dx * apy - l.dy * apx, sx * apy - sy * apx};
}

// A quotient that rounds into [0, 1] has its exact value inside (−1, 2): steps outside that
// are dropped without dividing.
inline bool may_cross(const Step& s) {
  const double mag = std::abs(s.den);
  const double su = s.den < 0 ? -s.nu : s.nu;
  const double sw = s.den < 0 ? -s.nw : s.nw;
  return mag > 1e-12 && su > -mag && su < 2 * mag && sw > -mag && sw < 2 * mag;
}

// Where step P → Q meets the line, as its fraction along the step; none when it does not.
inline std::optional<double> crossing_fraction(const LocalLine& l, const std::array<double, 2>& p,
                                               const std::array<double, 2>& q) {
  const Step s = step_of(l, p, q);
  if (!may_cross(s)) return std::nullopt;
  const double u = s.nu / s.den;
  const double w = s.nw / s.den;
  if (u >= 0.0 && u <= 1.0 && w >= 0.0 && w <= 1.0) return u;
  return std::nullopt;
}

// Steps per run: short enough that a run's box stays near the track, long enough that the
// box costs little per step.
inline constexpr std::size_t kRun = 32;

// The box of a run's points and its largest step in each coordinate, in degrees. A NaN
// fix is left out (no step touching it can cross anyway).
struct RunBox {
  double lat_lo = kCrossingInf, lng_lo = kCrossingInf;
  double lat_hi = -kCrossingInf, lng_hi = -kCrossingInf;
  double dlat = 0.0, dlng = 0.0;
};

inline RunBox run_box(const std::array<double, 2>* p, std::size_t count) {
  RunBox b;
#if defined(__SSE2__)
  // SSE's min and max return their second operand when either is NaN.
  const __m128d sign_bit = _mm_set1_pd(-0.0);
  __m128d lo = _mm_set1_pd(kCrossingInf), hi = _mm_set1_pd(-kCrossingInf), step = _mm_setzero_pd();
  __m128d prev = _mm_loadu_pd(p[0].data());
  lo = _mm_min_pd(prev, lo);
  hi = _mm_max_pd(prev, hi);
  for (std::size_t k = 1; k < count; ++k) {
    const __m128d q = _mm_loadu_pd(p[k].data());
    lo = _mm_min_pd(q, lo);
    hi = _mm_max_pd(q, hi);
    step = _mm_max_pd(_mm_andnot_pd(sign_bit, _mm_sub_pd(q, prev)), step);
    prev = q;
  }
  alignas(16) double v[2];
  _mm_store_pd(v, lo);
  b.lat_lo = v[0], b.lng_lo = v[1];
  _mm_store_pd(v, hi);
  b.lat_hi = v[0], b.lng_hi = v[1];
  _mm_store_pd(v, step);
  b.dlat = v[0], b.dlng = v[1];
#else
  for (std::size_t k = 0; k < count; ++k) {
    const double la = p[k][0], lo = p[k][1];
    b.lat_lo = la < b.lat_lo ? la : b.lat_lo;
    b.lat_hi = la > b.lat_hi ? la : b.lat_hi;
    b.lng_lo = lo < b.lng_lo ? lo : b.lng_lo;
    b.lng_hi = lo > b.lng_hi ? lo : b.lng_hi;
    if (k == 0) continue;
    const double dla = std::abs(la - p[k - 1][0]), dlo = std::abs(lo - p[k - 1][1]);
    b.dlat = dla > b.dlat ? dla : b.dlat;
    b.dlng = dlo > b.dlng ? dlo : b.dlng;
  }
#endif
  return b;
}

// Whether no step of the run can pass `may_cross`: that needs |nu| < 2 |den|, where |den| ≤
// |Dx|·|Sy| + |Dy|·|Sx| is bounded by the run's largest step, and nu(P) = D × (A − P) is an
// affine function of P, bounded over the run's box by its corners. The slack factors cover
// the rounding of the local coordinates and of both products many times over.
inline bool run_is_clear(const LocalLine& l, const RunBox& b) {
  if (!(l.kx > 0.0)) return false;  // a line beyond the poles: no monotone plane
  const double x_lo = (b.lng_lo - l.lng0) * l.kx, x_hi = (b.lng_hi - l.lng0) * l.kx;
  const double y_lo = (b.lat_lo - l.lat0) * l.ky, y_hi = (b.lat_hi - l.lat0) * l.ky;
  const double x_abs = std::max(std::abs(x_lo), std::abs(x_hi));
  const double y_abs = std::max(std::abs(y_lo), std::abs(y_hi));
  const double sx = b.dlng * l.kx * (1 + 1e-12) + 1e-14 * x_abs;
  const double sy = b.dlat * l.ky * (1 + 1e-12) + 1e-14 * y_abs;
  const double adx = std::abs(l.dx), ady = std::abs(l.dy);
  const double scale = adx * (std::abs(l.ay) + y_abs) + ady * (std::abs(l.ax) + x_abs);
  const double margin = 2 * (1 + 1e-12) * (adx * sy + ady * sx) + 1e-13 * scale;
  const auto nu = [&](double x, double y) { return l.dx * (l.ay - y) - l.dy * (l.ax - x); };
  const double c[4] = {nu(x_lo, y_lo), nu(x_lo, y_hi), nu(x_hi, y_lo), nu(x_hi, y_hi)};
  for (double v : c) {
    if (!std::isfinite(v)) return false;
  }
  if (!std::isfinite(margin)) return false;
  const double lo = std::min({c[0], c[1], c[2], c[3]});
  const double hi = std::max({c[0], c[1], c[2], c[3]});
  return lo > margin || hi < -margin;
}

}  // namespace vexo
