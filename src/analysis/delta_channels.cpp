#include "analysis/delta_channels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <utility>

#include "analysis/resample.h"
#include "base/numbers.h"
#include "data/position_source.h"

namespace vexo {
namespace {

// The series' value at one time: NaN outside its span or next to a missing sample.
double value_at(SeriesView series, double t) {
  return resample_linear(series.times, series.values, std::span<const double>(&t, 1))[0];
}

// The indices i < n with start <= times[i] <= end, in order. Ascending times (the usual
// case) are cut by binary search; any other order is scanned.
class LapIndices {
 public:
  LapIndices(std::span<const double> times, std::size_t n)
      : times_(times.first(n)), sorted_(ascending(times_)) {}

  bool sorted() const { return sorted_; }

  template <typename Visit>
  void each(double start, double end, Visit&& visit) const {
    auto in_lap = [&](std::size_t i) { return start <= times_[i] && times_[i] <= end; };
    std::size_t b = 0;
    std::size_t e = times_.size();
    if (sorted_) {
      b = static_cast<std::size_t>(std::lower_bound(times_.begin(), times_.end(), start) -
                                   times_.begin());
      e = static_cast<std::size_t>(std::upper_bound(times_.begin(), times_.end(), end) -
                                   times_.begin());
    }
    for (std::size_t i = b; i < e; ++i) {
      if (in_lap(i)) visit(i);
    }
  }

 private:
  // Finite and non-decreasing: a NaN would hide among sorted neighbours from a binary search.
  static bool ascending(std::span<const double> t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (!std::isfinite(t[i]) || (i > 0 && t[i] < t[i - 1])) return false;
    }
    return true;
  }

  std::span<const double> times_;
  bool sorted_ = false;
};

// The best position pair read in place: calibrated on the fly, no copy of long channels.
struct PositionView {
  std::span<const double> times;
  const Channel* lat_ch = nullptr;
  const Channel* lng_ch = nullptr;
  std::size_t size() const { return times.size(); }
  double lat(std::size_t i) const { return shown_value(*lat_ch, lat_ch->values[i]); }
  double lng(std::size_t i) const { return shown_value(*lng_ch, lng_ch->values[i]); }
};

std::optional<PositionView> position_view(const Dataset& ds) {
  const auto pair = best_position_channel_indices(ds);
  if (!pair) return std::nullopt;
  const Channel& lat = ds.channels[pair->first];
  const Channel& lng = ds.channels[pair->second];
  const std::span<const double> times = effective_time(ds, lat);
  const std::size_t n = std::min({times.size(), lat.values.size(), lng.values.size()});
  if (n < 2) return std::nullopt;
  return PositionView{times.first(n), &lat, &lng};
}

// A fix on the straight line between two others, at one time.
struct FixAt {
  double lat = 0.0;
  double lng = 0.0;
};

// Where the track was at `t` (a lap's end, which the lap times interpolate between fixes):
// the fix there, or the line between the valid fixes on each side. None when the times are
// not ascending or `t` has no valid fix on one side.
std::optional<FixAt> fix_at(const PositionView& pos, const LapIndices& indices, double t) {
  if (!indices.sorted() || !std::isfinite(t)) return std::nullopt;
  const std::span<const double> times = pos.times;
  const auto first =
      static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), t) - times.begin());
  std::size_t after = first;
  while (after < times.size() && !is_valid_fix(pos.lat(after), pos.lng(after))) ++after;
  if (after == times.size()) return std::nullopt;
  if (times[after] == t) return FixAt{pos.lat(after), pos.lng(after)};
  std::size_t before = first;
  while (before > 0 && !is_valid_fix(pos.lat(before - 1), pos.lng(before - 1))) --before;
  if (before == 0) return std::nullopt;
  const std::size_t a = before - 1;
  const double u = (t - times[a]) / (times[after] - times[a]);
  return FixAt{pos.lat(a) + u * (pos.lat(after) - pos.lat(a)),
               pos.lng(a) + u * (pos.lng(after) - pos.lng(a))};
}

// The samples a lap wrote, in order, as runs of consecutive indices: a lap writes long
// stretches, and a list of every index would cost as much memory as the channel.
class WrittenSamples {
 public:
  void clear() { runs_.clear(); }
  void add(std::size_t i) {
    if (!runs_.empty() && runs_.back().second == i)
      ++runs_.back().second;
    else
      runs_.emplace_back(i, i + 1);
  }
  template <typename Visit>
  void each(Visit&& visit) const {
    for (const auto& [b, e] : runs_) {
      for (std::size_t i = b; i < e; ++i) visit(i);
    }
  }

 private:
  std::vector<std::pair<std::size_t, std::size_t>> runs_;
};

// Shifts a lap's written values so that the delta is 0 where the lap starts: by `at_start`,
// the delta read at the start itself, when known, else so that the first finite one is 0.
void rezero(std::vector<double>& values, const WrittenSamples& written,
            std::optional<double> at_start = std::nullopt) {
  std::optional<double> z = at_start;
  written.each([&](std::size_t i) {
    if (!z && std::isfinite(values[i])) z = values[i];
  });
  if (!z || *z == 0.0) return;
  written.each([&](std::size_t i) {
    if (std::isfinite(values[i])) values[i] -= *z;
  });
}

// The reference time at each distance. A lap's distances normally grow, and then they are
// looked up in one forward pass; distances that go back (a speed integrated below zero)
// are put in order first, so each one still reads its own place on the reference.
std::vector<double> reference_times_at(const DeltaReference& ref,
                                       std::span<const double> distances) {
  std::vector<double> out(distances.size(), kNaN);
  std::vector<std::size_t> order;
  order.reserve(distances.size());
  for (std::size_t k = 0; k < distances.size(); ++k) {
    if (std::isfinite(distances[k])) order.push_back(k);
  }
  const bool ascending = std::is_sorted(
      order.begin(), order.end(), [&](auto a, auto b) { return distances[a] < distances[b]; });
  if (!ascending) {
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return distances[a] < distances[b]; });
  }
  std::vector<double> targets(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) targets[k] = distances[order[k]];
  const std::vector<double> found = resample_linear(ref.dist_m, ref.time_s, targets);
  for (std::size_t k = 0; k < order.size(); ++k) out[order[k]] = found[k];
  return out;
}

// The factor that maps a lap's metres onto the reference lap's, gate to gate. Laps of one
// course differ by metres in integrated length (lines taken, wheel slip, speed errors), and
// unstretched the delta would end off the lap-time difference by the time those metres
// take. A lap of another length (an out or in lap, a cut) keeps its own metres.
double stretch_onto(double reference_m, double lap_m) {
  constexpr double kSameCourse = 0.03;  // relative difference in length
  if (!(std::isfinite(reference_m) && std::isfinite(lap_m) && reference_m > 0.0 && lap_m > 0.0))
    return 1.0;
  const double factor = reference_m / lap_m;
  return std::abs(factor - 1.0) <= kSameCourse ? factor : 1.0;
}

void build_distance_part(DeltaReference& ref, const Lap& lap, SeriesView series) {
  const double d0 = value_at(series, lap.start);
  const std::size_t n = std::min(series.times.size(), series.values.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double t = series.times[i];
    if (!(lap.start <= t && t <= lap.end)) continue;
    const double d = series.values[i] - d0;
    if (d > ref.dist_m.back()) {
      ref.dist_m.push_back(d);
      ref.time_s.push_back(t - lap.start);
    }
  }
  // Closed at the lap's end, which lies between samples: a lap stretched onto this length
  // then reaches the reference's whole lap time at its own end.
  if (ref.dist_m.size() < 2) return;
  const double d_end = value_at(series, lap.end) - d0;
  const double t_end = lap.end - lap.start;
  if (d_end > ref.dist_m.back() && t_end > ref.time_s.back()) {
    ref.dist_m.push_back(d_end);
    ref.time_s.push_back(t_end);
  }
}

void build_gps_part(DeltaReference& ref, const Lap& lap, const PositionView& pos) {
  std::vector<std::size_t> fixes;
  const LapIndices indices(pos.times, pos.size());
  indices.each(lap.start, lap.end, [&](std::size_t i) {
    if (is_valid_fix(pos.lat(i), pos.lng(i))) fixes.push_back(i);
  });
  if (fixes.size() < 2) return;
  double lat_sum = 0.0;
  double lon_sum = 0.0;
  for (const std::size_t i : fixes) {
    lat_sum += pos.lat(i);
    lon_sum += pos.lng(i);
  }
  const double count = static_cast<double>(fixes.size());
  ref.lat0 = lat_sum / count;
  ref.lon0 = lon_sum / count;
  ref.kx = 111320.0 * std::cos(ref.lat0 * std::numbers::pi / 180.0);
  ref.ky = 110540.0;
  ref.points.reserve(fixes.size() + 2);
  const auto add = [&](double lat, double lng, double t) {
    RefPoint p;
    p.x = (lng - ref.lon0) * ref.kx;
    p.y = (lat - ref.lat0) * ref.ky;
    p.t = t;
    if (!ref.points.empty()) {
      const RefPoint& prev = ref.points.back();
      const double dx = p.x - prev.x;
      const double dy = p.y - prev.y;
      p.s = prev.s + std::sqrt(dx * dx + dy * dy);
    }
    ref.points.push_back(p);
  };
  // The lap's clock starts at its interpolated line crossing, not at its first fix: without
  // the place of that crossing, a fix just past the line of a lap whose first fix came
  // later than the reference's would read the reference's first fix, up to a period late,
  // and the whole lap would be shifted by the difference.
  const auto start_fix =
      pos.times[fixes.front()] > lap.start ? fix_at(pos, indices, lap.start) : std::nullopt;
  const auto end_fix =
      pos.times[fixes.back()] < lap.end ? fix_at(pos, indices, lap.end) : std::nullopt;
  if (start_fix) add(start_fix->lat, start_fix->lng, 0.0);
  for (const std::size_t i : fixes) add(pos.lat(i), pos.lng(i), pos.times[i] - lap.start);
  if (end_fix) add(end_fix->lat, end_fix->lng, lap.end - lap.start);
  ref.grid = CellGrid(ref.points);
  ref.path = PathTree(ref.points);
}

// Visits the valid fixes of [start, end] that match a reference point, with a fresh matcher.
template <typename Visit>
void each_match(const PositionView& pos, const LapIndices& indices, double start, double end,
                const DeltaReference& ref, Visit&& visit) {
  GpsMatcher matcher{&ref};
  indices.each(start, end, [&](std::size_t i) {
    const double lat = pos.lat(i);
    const double lng = pos.lng(i);
    if (!is_valid_fix(lat, lng)) return;
    if (const auto k = match_reference_point(matcher, lat, lng)) visit(i, *k);
  });
}

}  // namespace

bool is_valid_fix(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) &&
         !(latitude == 0.0 && longitude == 0.0);
}

std::optional<PositionSeries> position_series(const Dataset& ds) {
  const auto view = position_view(ds);
  if (!view) return std::nullopt;
  const std::size_t n = view->size();
  PositionSeries out{
      {view->times.begin(), view->times.end()}, std::vector<double>(n), std::vector<double>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    out.lat[i] = view->lat(i);
    out.lng[i] = view->lng(i);
  }
  return out;
}

DeltaReference build_delta_reference(const Dataset& ds, const Lap& lap,
                                     std::optional<SeriesView> distance) {
  DeltaReference ref;
  ref.dist_m = {0.0};
  ref.time_s = {0.0};
  if (distance) build_distance_part(ref, lap, *distance);
  if (const auto pos = position_view(ds)) build_gps_part(ref, lap, *pos);
  return ref;
}

std::optional<DeltaSeries> delta_t_by_distance(std::span<const Lap> laps, SeriesView distance,
                                               const DeltaReference& reference) {
  if (reference.dist_m.size() < 2) return std::nullopt;
  const std::size_t n = std::min(distance.times.size(), distance.values.size());
  DeltaSeries out{{distance.times.begin(), distance.times.begin() + static_cast<std::ptrdiff_t>(n)},
                  std::vector<double>(n, kNaN)};
  const LapIndices indices(distance.times, n);
  std::vector<std::size_t> selected;
  std::vector<double> relative;
  WrittenSamples written;
  for (const Lap& lap : laps) {
    const double d0 = value_at(distance, lap.start);
    const double stretch = stretch_onto(reference.dist_m.back(), value_at(distance, lap.end) - d0);
    selected.clear();
    indices.each(lap.start, lap.end, [&](std::size_t i) { selected.push_back(i); });
    relative.resize(selected.size());
    for (std::size_t k = 0; k < selected.size(); ++k)
      relative[k] = (distance.values[selected[k]] - d0) * stretch;
    const std::vector<double> ref_time = reference_times_at(reference, relative);
    written.clear();
    for (std::size_t k = 0; k < selected.size(); ++k) {
      if (!std::isfinite(ref_time[k])) continue;
      const std::size_t i = selected[k];
      out.values[i] = distance.times[i] - lap.start - ref_time[k];
      written.add(i);
    }
    rezero(out.values, written);
  }
  return out;
}

std::optional<DeltaSeries> delta_t_by_gps(const Dataset& ds, std::span<const Lap> laps,
                                          const DeltaReference& reference) {
  if (reference.points.size() < 2) return std::nullopt;
  const auto pos = position_view(ds);
  if (!pos) return std::nullopt;
  DeltaSeries out{{pos->times.begin(), pos->times.end()}, std::vector<double>(pos->size(), kNaN)};
  std::vector<double>& values = out.values;
  const LapIndices indices(pos->times, pos->size());
  WrittenSamples written;
  for (const Lap& lap : laps) {
    written.clear();
    GpsMatcher matcher{&reference};
    indices.each(lap.start, lap.end, [&](std::size_t i) {
      const double lat = pos->lat(i);
      const double lng = pos->lng(i);
      if (!is_valid_fix(lat, lng)) return;
      if (const auto m = match_reference_segment(matcher, lat, lng)) {
        values[i] = pos->times[i] - lap.start - m->t;
        written.add(i);
      }
    });
    // Both clocks start at their own lap's start: the delta there, read at the place the
    // lap started, is what the fixes carry too, and no fix need lie on the line itself.
    std::optional<double> at_start;
    if (const auto fix = fix_at(*pos, indices, lap.start)) {
      GpsMatcher first{&reference};
      if (const auto m = match_reference_segment(first, fix->lat, fix->lng)) at_start = -m->t;
    }
    rezero(values, written, at_start);
  }
  return out;
}

std::vector<std::optional<TimeDistanceTable>> laps_reference_distance_by_gps(
    std::span<const LapSpan> entries, const DeltaReference& reference) {
  std::vector<std::optional<TimeDistanceTable>> out(entries.size());
  if (reference.points.size() < 2) return out;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const LapSpan& entry = entries[e];
    if (!entry.dataset) continue;
    const auto pos = position_view(*entry.dataset);
    if (!pos) continue;
    TimeDistanceTable table;
    const LapIndices indices(pos->times, pos->size());
    each_match(*pos, indices, entry.start, entry.end, reference, [&](std::size_t i, std::size_t k) {
      const double g = pos->times[i] - entry.start;
      const double p = reference.points[k].s;
      if (table.times.empty() || (g > table.times.back() && p > table.dists.back() + 1e-6)) {
        table.times.push_back(g);
        table.dists.push_back(p);
      }
    });
    if (table.times.size() >= 2) out[e] = std::move(table);
  }
  return out;
}

}  // namespace vexo
