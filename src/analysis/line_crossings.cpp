#include "analysis/line_crossings.h"

#include <algorithm>
#include <cstddef>

#include "analysis/crossing_steps.h"
#include "base/parallel_for.h"

// Only a cost is saved here: every step that the exact test could accept goes through it
// (crossing_steps.h sets aside only runs that cannot cross), so the crossings are those of
// the step-by-step walk, to the bit.

namespace vexo {
namespace {

void exact_crossings(const LocalLine& l, std::span<const double> times,
                     std::span<const std::array<double, 2>> points, std::size_t first,
                     std::size_t last, std::vector<double>& out) {
  for (std::size_t i = first; i < last; ++i) {
    if (const auto u = crossing_fraction(l, points[i], points[i + 1])) {
      out.push_back(times[i] + *u * (times[i + 1] - times[i]));
    }
  }
}

constexpr std::size_t kStepBlock = std::size_t{1} << 15;  // steps per block

// The crossings of steps first … last − 1 with every line, each appended to its own list.
void block_crossings(std::span<const LocalLine> lines, std::span<const double> times,
                     std::span<const std::array<double, 2>> points, std::size_t first,
                     std::size_t last, std::span<std::vector<double>> out) {
  for (std::size_t i = first; i < last; i += kRun) {
    const std::size_t end = std::min(last, i + kRun);
    const RunBox box = run_box(points.data() + i, end - i + 1);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (!run_is_clear(lines[k], box)) exact_crossings(lines[k], times, points, i, end, out[k]);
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
  const std::size_t blocks = (steps + kStepBlock - 1) / kStepBlock;
  // found[block × lines + line]: crossings are rare, so most stay empty and unallocated.
  std::vector<std::vector<double>> found(blocks * lines.size());
  const auto scan = [&](std::size_t b) {
    const std::span<std::vector<double>> out(found.data() + b * local.size(), local.size());
    for (std::vector<double>& v : out) v.clear();
    block_crossings(local, times, points, b * kStepBlock, std::min(steps, (b + 1) * kStepBlock),
                    out);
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
