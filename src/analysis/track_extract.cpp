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
constexpr std::size_t kBlock = std::size_t{1} << 16;

// A channel read against the track's time base: its raw values with the calibration applied
// on the fly, or (another time base) its calibrated values resampled once.
struct Column {
  std::span<const double> values;
  double scale = 1.0;
  double offset = 0.0;
  bool calibrated = false;
  std::vector<double> resampled;

  double at(std::size_t i) const { return calibrated ? values[i] * scale + offset : values[i]; }
};

Column read_column(const Dataset& ds, std::size_t index, std::span<const double> reference) {
  Column c;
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

TrackPoints extract_track(const Dataset& ds, std::size_t lat, std::size_t lng,
                          std::optional<std::size_t> valid) {
  const std::span<const double> time = effective_time(ds, ds.channels[lat]);
  const Column la = read_column(ds, lat, time);
  const Column lo = read_column(ds, lng, time);
  std::optional<Column> ok;
  if (valid) ok = read_column(ds, *valid, time);
  const std::size_t n = std::min({time.size(), la.values.size(), lo.values.size()});
  const std::size_t valid_n = ok ? ok->values.size() : n;

  const auto keep = [&](std::size_t i, double y, double x) {
    // Comparisons with a NaN fail, so the range checks also drop non-finite fixes.
    if (!(std::abs(y) <= 90.0 && std::abs(x) <= 180.0)) return false;
    if (y == 0.0 && x == 0.0) return false;
    return !ok || (i < valid_n && ok->at(i) >= 0.5);
  };

  // Each block writes its fixes where it starts; when none is dropped, which is the rule for
  // a logger's track, that is the result, and only a track with drops is closed up after.
  const std::size_t blocks = (n + kBlock - 1) / kBlock;
  std::vector<std::size_t> kept(blocks, 0);
  TrackPoints track;
  size_fresh(track.times, n);
  size_fresh(track.points, n);
  for_each_block(blocks, [&](std::size_t b) {
    const std::size_t end = std::min(n, (b + 1) * kBlock);
    std::size_t out = b * kBlock;
    for (std::size_t i = b * kBlock; i < end; ++i) {
      const double y = la.at(i);
      const double x = lo.at(i);
      track.times[out] = time[i];
      track.points[out] = {y, x};
      out += keep(i, y, x) ? 1 : 0;
    }
    kept[b] = out - b * kBlock;
  });
  std::size_t size = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t from = b * kBlock;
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
