#include "analysis/track_extract.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/parallel_for.h"
#include "base/platform.h"

namespace vexo {
namespace {

// Samples per block of the parallel passes: big enough that a block's bookkeeping vanishes,
// small enough that the blocks spread over the pool.
constexpr std::size_t kExtractBlock = std::size_t{1} << 16;

// Runs fn(block) over every block on the pool; the blocks write only their own slots, so a
// run the pool could not finish is simply done again on this thread.
template <class Fn>
void for_each_block(std::size_t blocks, const Fn& fn) {
  if (!parallel_for(blocks, fn)) {
    for (std::size_t b = 0; b < blocks; ++b) fn(b);
  }
}

// Sized without a copy: large outputs ask for large pages before the zeroing touches them.
template <class T>
void size_fresh(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
  platform::prefer_large_pages(v.data(), n * sizeof(T));
  v.resize(n);
}

}  // namespace

bool uses_time_base(const Dataset& ds, const Channel& ch, std::span<const double> reference) {
  const std::span<const double> own = effective_time(ds, ch);
  if (own.data() == reference.data() && own.size() == reference.size()) return true;
  return std::equal(own.begin(), own.end(), reference.begin(), reference.end());
}

TrackColumn read_track_column(const Dataset& ds, std::size_t index,
                              std::span<const double> reference) {
  TrackColumn c;
  const Channel& ch = ds.channels[index];
  if (uses_time_base(ds, ch, reference)) {
    c.values = ch.values;
    if (ch.cal) {
      c.calibrated = true;
      c.scale = ch.cal->scale;
      c.offset = ch.cal->offset;
    }
  } else {
    c.resampled = calibrated_channel_values(ds, index, reference);
    c.values = c.resampled;
  }
  return c;
}

TrackColumns track_columns(const Dataset& ds, std::size_t lat, std::size_t lng,
                           std::optional<std::size_t> valid) {
  TrackColumns c;
  c.time = effective_time(ds, ds.channels[lat]);
  c.lat = read_track_column(ds, lat, c.time);
  c.lng = read_track_column(ds, lng, c.time);
  if (valid) c.valid = read_track_column(ds, *valid, c.time);
  c.size = std::min({c.time.size(), c.lat.values.size(), c.lng.values.size()});
  return c;
}

TrackPoints extract_track(const Dataset& ds, std::size_t lat, std::size_t lng,
                          std::optional<std::size_t> valid) {
  const TrackColumns c = track_columns(ds, lat, lng, valid);
  const std::span<const double> time = c.time;
  const std::size_t n = c.size;

  // Each block writes its fixes where it starts; when none is dropped, which is the rule for
  // a logger's track, that is the result, and only a track with drops is closed up after.
  const std::size_t blocks = (n + kExtractBlock - 1) / kExtractBlock;
  std::vector<std::size_t> kept(blocks, 0);
  TrackPoints track;
  size_fresh(track.times, n);
  size_fresh(track.points, n);
  for_each_block(blocks, [&](std::size_t b) {
    const std::size_t end = std::min(n, (b + 1) * kExtractBlock);
    std::size_t out = b * kExtractBlock;
    for (std::size_t i = b * kExtractBlock; i < end; ++i) {
      const double y = c.lat.at(i);
      const double x = c.lng.at(i);
      track.times[out] = time[i];
      track.points[out] = {y, x};
      out += c.keeps(i, y, x) ? 1 : 0;
    }
    kept[b] = out - b * kExtractBlock;
  });
  std::size_t size = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t from = b * kExtractBlock;
    if (size != from) {
      std::copy_n(track.times.begin() + static_cast<std::ptrdiff_t>(from), kept[b],
                  track.times.begin() + static_cast<std::ptrdiff_t>(size));
      std::copy_n(track.points.begin() + static_cast<std::ptrdiff_t>(from), kept[b],
                  track.points.begin() + static_cast<std::ptrdiff_t>(size));
    }
    size += kept[b];
  }
  track.times.resize(size);
  track.points.resize(size);
  return track;
}

}  // namespace vexo
