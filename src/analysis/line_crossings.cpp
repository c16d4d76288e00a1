#include "analysis/line_crossings.h"

#include <cmath>
#include <cstddef>

#include "base/parallel_for.h"

namespace vexo {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 15;  // steps per block
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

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

LocalLine local_line(const Seg& line) {
  LocalLine l;
  l.lat0 = (line.a[0] + line.b[0]) / 2;
  l.lng0 = (line.a[1] + line.b[1]) / 2;
  l.kx = 111320.0 * std::cos(l.lat0 * kDegToRad);
  l.ax = (line.a[1] - l.lng0) * l.kx;
  l.ay = (line.a[0] - l.lat0) * l.ky;
  l.dx = (line.b[1] - l.lng0) * l.kx - l.ax;
  l.dy = (line.b[0] - l.lat0) * l.ky - l.ay;
  return l;
}

// Crossings of the steps first → first + 1 … last − 1 → last with one line, appended in order.
void crossings_in(const LocalLine& l, std::span<const double> times,
                  std::span<const std::array<double, 2>> points, std::size_t first,
                  std::size_t last, std::vector<double>& out) {
  double px = (points[first][1] - l.lng0) * l.kx;
  double py = (points[first][0] - l.lat0) * l.ky;
  for (std::size_t i = first; i < last; ++i) {
    const double qx = (points[i + 1][1] - l.lng0) * l.kx;
    const double qy = (points[i + 1][0] - l.lat0) * l.ky;
    const double sx = qx - px;
    const double sy = qy - py;
    const double den = l.dx * sy - l.dy * sx;
    const double apx = l.ax - px;
    const double apy = l.ay - py;
    const double nu = l.dx * apy - l.dy * apx;
    const double nw = sx * apy - sy * apx;
    px = qx;
    py = qy;
    // A quotient that rounds into [0, 1] has its exact value inside (−1, 2): steps outside
    // that, nearly all of them, are dropped without dividing.
    const double mag = std::abs(den);
    const double su = den < 0 ? -nu : nu;
    const double sw = den < 0 ? -nw : nw;
    if (!(mag > 1e-12 && su > -mag && su < 2 * mag && sw > -mag && sw < 2 * mag)) continue;
    const double u = nu / den;
    const double w = nw / den;
    if (u >= 0.0 && u <= 1.0 && w >= 0.0 && w <= 1.0) {
      out.push_back(times[i] + u * (times[i + 1] - times[i]));
    }
  }
}

}  // namespace

std::vector<std::vector<double>> crossings_of_lines(std::span<const double> times,
                                                    std::span<const std::array<double, 2>> points,
                                                    std::span<const Seg> lines) {
  std::vector<std::vector<double>> result(lines.size());
  if (times.size() < 2 || times.size() != points.size() || lines.empty()) return result;
  std::vector<LocalLine> local;
  local.reserve(lines.size());
  for (const Seg& s : lines) local.push_back(local_line(s));

  const std::size_t steps = times.size() - 1;
  const std::size_t blocks = (steps + kBlock - 1) / kBlock;
  // found[block × lines + line]: crossings are rare, so most stay empty and unallocated.
  std::vector<std::vector<double>> found(blocks * lines.size());
  const auto scan = [&](std::size_t b) {
    const std::size_t first = b * kBlock;
    const std::size_t last = std::min(steps, first + kBlock);
    for (std::size_t k = 0; k < local.size(); ++k) {
      std::vector<double>& out = found[b * local.size() + k];
      out.clear();
      crossings_in(local[k], times, points, first, last, out);
    }
  };
  if (!parallel_for(blocks, scan)) {
    for (std::size_t b = 0; b < blocks; ++b) scan(b);
  }
  for (std::size_t k = 0; k < local.size(); ++k) {
    std::size_t count = 0;
    for (std::size_t b = 0; b < blocks; ++b) count += found[b * local.size() + k].size();
    result[k].reserve(count);
    for (std::size_t b = 0; b < blocks; ++b) {
      const std::vector<double>& part = found[b * local.size() + k];
      result[k].insert(result[k].end(), part.begin(), part.end());
    }
  }
  return result;
}

}  // namespace vexo
