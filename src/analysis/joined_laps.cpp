#include "analysis/joined_laps.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "base/numbers.h"
#include "base/parallel_for.h"
#include "data/dataset.h"

namespace vexo {
namespace {

// The samples of an ascending time base with start ≤ t ≤ end, by two binary searches.
struct SampleRange {
  std::size_t first = 0;
  std::size_t last = 0;  // one past
  std::size_t size() const { return last - first; }
};

SampleRange samples_within(std::span<const double> t, double start, double end) {
  if (!(start <= end)) return {};
  const auto lo = std::lower_bound(t.begin(), t.end(), start);
  const auto hi = std::upper_bound(lo, t.end(), end);
  return {static_cast<std::size_t>(lo - t.begin()), static_cast<std::size_t>(hi - t.begin())};
}

// The joined times of the ranges: t − start + offset, lap after lap.
Samples joined_times(std::span<const double> t, std::span<const JoinSegment> segments,
                     std::span<const SampleRange> ranges, std::size_t total) {
  Samples out = fresh_sample_room(total);
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const JoinSegment& seg = segments[s];
    for (std::size_t i = ranges[s].first; i < ranges[s].last; ++i) {
      out.push_back(t[i] - seg.start + seg.offset);
    }
  }
  return out;
}

// The raw values at the ranges' indices, NaN past the end of the values.
Samples joined_values(std::span<const double> values, std::span<const SampleRange> ranges,
                      std::size_t total) {
  Samples out = fresh_sample_room(total);
  for (const SampleRange& r : ranges) {
    const std::size_t have = r.first < values.size() ? std::min(r.last, values.size()) : r.first;
    out.insert(out.end(), values.begin() + static_cast<std::ptrdiff_t>(r.first),
               values.begin() + static_cast<std::ptrdiff_t>(have));
    out.insert(out.end(), r.last - have, kNaN);
  }
  return out;
}

std::vector<SampleRange> ranges_of(std::span<const double> t, std::span<const JoinSegment> segments,
                                   std::size_t& total) {
  std::vector<SampleRange> ranges;
  ranges.reserve(segments.size());
  total = 0;
  for (const JoinSegment& seg : segments) {
    ranges.push_back(samples_within(t, seg.start, seg.end));
    total += ranges.back().size();
  }
  return ranges;
}

// One channel on the joined axis: the session's base through its ranges, an own base through
// its own ranges (which become its own joined base).
Channel joined_channel(const Channel& ch, std::span<const JoinSegment> segments,
                       std::span<const SampleRange> session_ranges, std::size_t session_total) {
  Channel out;
  out.name = ch.name;
  out.cal = ch.cal;
  out.filter = ch.filter;
  out.formula = ch.formula;
  out.is_virtual = ch.is_virtual;
  if (!ch.time) {
    out.values = joined_values(ch.values, session_ranges, session_total);
    return out;
  }
  std::size_t total = 0;
  const std::vector<SampleRange> own = ranges_of(*ch.time, segments, total);
  out.time = joined_times(*ch.time, segments, own, total);
  out.values = joined_values(ch.values, own, total);
  return out;
}

}  // namespace

JoinedLaps concatenate_laps(const Dataset& ds, std::span<const Lap> laps) {
  std::vector<Lap> sorted(laps.begin(), laps.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Lap& a, const Lap& b) { return a.start < b.start; });
  JoinedLaps joined;
  joined.segments.reserve(sorted.size());
  joined.laps.reserve(sorted.size());
  double offset = 0.0;
  for (const Lap& lap : sorted) {
    const double d = lap.end - lap.start > 0.0 ? lap.end - lap.start : 0.0;
    joined.segments.push_back({lap.start, lap.end, offset});
    joined.laps.push_back(Lap{lap.number, offset, offset + d, false});
    offset += d;
  }
  joined.total = offset;

  std::size_t total = 0;
  const std::vector<SampleRange> ranges = ranges_of(ds.time, joined.segments, total);
  Dataset& out = joined.dataset;
  out.source = ds.source;
  out.channels.resize(ds.channels.size());
  // Task c builds channel c, the last one the time base; each writes its own slot, so a run
  // the pool could not finish is simply done again here.
  const std::size_t channels = ds.channels.size();
  const auto build = [&](std::size_t c) {
    if (c == channels) {
      out.time = joined_times(ds.time, joined.segments, ranges, total);
    } else {
      out.channels[c] = joined_channel(ds.channels[c], joined.segments, ranges, total);
    }
  };
  if (!parallel_for(channels + 1, build)) {
    for (std::size_t c = 0; c <= channels; ++c) build(c);
  }
  if (out.time.size() < 2) {
    out.time = {0.0, std::max(joined.total, std::numeric_limits<double>::epsilon())};
  }
  return joined;
}

double joined_to_session_time(double t, std::span<const JoinSegment> segments) {
  if (segments.empty()) return t;
  for (const JoinSegment& s : segments) {
    if (s.offset <= t && t <= s.offset + (s.end - s.start)) return t - s.offset + s.start;
  }
  return t <= 0 ? segments.front().start : segments.back().end;
}

std::optional<double> session_to_joined_time(double t, std::span<const JoinSegment> segments) {
  if (segments.empty()) return t;
  for (const JoinSegment& s : segments) {
    if (s.start <= t && t <= s.end) return t - s.start + s.offset;
  }
  return std::nullopt;
}

}  // namespace vexo
