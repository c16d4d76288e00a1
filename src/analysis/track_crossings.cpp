#include "analysis/track_crossings.h"

#include <algorithm>
#include <array>

#include "analysis/crossing_steps.h"
#include "analysis/track_extract.h"
#include "base/parallel_for.h"

// The fixes are read in blocks on the worker pool; each block gathers its kept fixes in runs
// of kRun steps and puts every run through the same check and exact test as the pass over a
// materialised track. The one step that leaves a block (from its last kept fix to the next
// kept fix, however many blocks later) is tested when the blocks are joined.

namespace vexo {
namespace {

constexpr std::size_t kCrossingBlock = std::size_t{1} << 16;  // samples per block

// What a block leaves for the join: its first and last kept fix, and the crossings of the
// steps between its own fixes, line by line.
struct BlockCrossings {
  std::optional<std::size_t> first;
  std::size_t last = 0;
  std::vector<std::vector<double>> found;
};

// Appends to `out[k]` the crossing of step i → j (sample indices, both kept) with line k.
void step_crossings(const TrackColumns& c, std::span<const LocalLine> lines, std::size_t i,
                    std::size_t j, std::span<std::vector<double>> out) {
  const std::array<double, 2> p = {c.lat.at(i), c.lng.at(i)};
  const std::array<double, 2> q = {c.lat.at(j), c.lng.at(j)};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (const auto u = crossing_fraction(lines[k], p, q)) {
      out[k].push_back(c.time[i] + *u * (c.time[j] - c.time[i]));
    }
  }
}

BlockCrossings block_crossings(const TrackColumns& c, std::span<const LocalLine> lines,
                               std::size_t from, std::size_t to) {
  BlockCrossings block;
  block.found.resize(lines.size());
  std::array<std::array<double, 2>, kRun + 1> points;
  std::array<std::size_t, kRun + 1> index;
  std::size_t count = 0;
  // The run's steps through the check and the exact test; its last fix starts the next run.
  const auto flush = [&] {
    if (count < 2) return;
    const RunBox box = run_box(points.data(), count);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (run_is_clear(lines[k], box)) continue;
      for (std::size_t s = 0; s + 1 < count; ++s) {
        if (const auto u = crossing_fraction(lines[k], points[s], points[s + 1])) {
          const double t0 = c.time[index[s]];
          block.found[k].push_back(t0 + *u * (c.time[index[s + 1]] - t0));
        }
      }
    }
    points[0] = points[count - 1];
    index[0] = index[count - 1];
    count = 1;
  };
  for (std::size_t i = from; i < to; ++i) {
    const double y = c.lat.at(i);
    const double x = c.lng.at(i);
    if (!c.keeps(i, y, x)) continue;
    if (!block.first) block.first = i;
    block.last = i;
    points[count] = {y, x};
    index[count] = i;
    if (++count == kRun + 1) flush();
  }
  flush();
  return block;
}

}  // namespace

std::vector<std::vector<double>> track_crossings(const Dataset& ds, std::size_t lat,
                                                 std::size_t lng, std::optional<std::size_t> valid,
                                                 std::span<const Seg> lines) {
  std::vector<std::vector<double>> result(lines.size());
  if (lines.empty()) return result;
  const TrackColumns c = track_columns(ds, lat, lng, valid);
  std::vector<LocalLine> local;
  local.reserve(lines.size());
  for (const Seg& s : lines) local.push_back(local_line(s));

  const std::size_t blocks = (c.size + kCrossingBlock - 1) / kCrossingBlock;
  std::vector<BlockCrossings> parts(blocks);
  // Each block writes only its own slot, so a run the pool could not finish is done again.
  const auto scan = [&](std::size_t b) {
    parts[b] =
        block_crossings(c, local, b * kCrossingBlock, std::min(c.size, (b + 1) * kCrossingBlock));
  };
  if (!parallel_for(blocks, scan)) {
    for (std::size_t b = 0; b < blocks; ++b) scan(b);
  }

  std::optional<std::size_t> previous;  // the last kept fix of the blocks joined so far
  for (const BlockCrossings& part : parts) {
    if (!part.first) continue;
    if (previous) step_crossings(c, local, *previous, *part.first, result);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      result[k].insert(result[k].end(), part.found[k].begin(), part.found[k].end());
    }
    previous = part.last;
  }
  return result;
}

std::vector<std::vector<double>> track_crossings(const Dataset& ds, std::string_view lat_name,
                                                 std::string_view lng_name,
                                                 std::span<const Seg> lines) {
  const auto lat = find_channel_exact(ds, lat_name);
  const auto lng = find_channel_exact(ds, lng_name);
  if (!lat || !lng) return std::vector<std::vector<double>>(lines.size());
  return track_crossings(ds, *lat, *lng, find_channel_exact(ds, "gps_valid"), lines);
}

LapCrossings lap_crossings(const Dataset& ds, const std::optional<GateConfig>& gate,
                           std::span<const Seg> splits, std::string_view lat_name,
                           std::string_view lng_name) {
  std::vector<Seg> lines;
  lines.reserve(splits.size() + 1);
  if (gate) lines.push_back(Seg{gate->a, gate->b});
  lines.insert(lines.end(), splits.begin(), splits.end());
  std::vector<std::vector<double>> found = track_crossings(ds, lat_name, lng_name, lines);
  LapCrossings out;
  if (gate) {
    out.gate = std::move(found.front());
    found.erase(found.begin());
  }
  out.splits = std::move(found);
  return out;
}

}  // namespace vexo
