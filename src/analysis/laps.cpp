/*
 * Turns cut times from several sources into laps, then measures sectors and top speeds inside
 * laps. The compute_laps overloads differ in where the gate crossings and the fallback track come
 * from, and meet in laps_from_crossings. That function pools the cuts, thins them with kept_cuts,
 * adds the session's two ends as outer boundaries and may then move the first lap's start. The
 * sector and top speed functions take finished laps, so they follow whatever start that last step
 * left.
 */
#include "analysis/laps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "analysis/corners.h"
#include "analysis/dsp.h"
#include "analysis/line_crossings.h"
#include "analysis/resample.h"
#include "analysis/track_crossings.h"
#include "analysis/track_extract.h"
#include "base/numbers.h"
#include "base/parallel_for.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Index:
//   [SECTION] cuts: manual, trigger, gate; the span and the minimum gap
//   [SECTION] standing start: the speed series and the start time
//   [SECTION] top speed
//   [SECTION] laps, and the public functions

namespace vexo {
namespace {

// [SECTION] cuts

void add_trigger_cuts(const Dataset& ds, const TriggerConfig& trigger, std::vector<double>& cuts) {
  // A trigger channel that the session lacks adds no cuts, and the other cut sources still count.
  const auto index = find_channel_exact(ds, trigger.channel);
  if (!index) return;
  const Channel& ch = ds.channels[*index];
  const std::span<const double> t = effective_time(ds, ch);
  std::vector<double> v(ch.values.size());
  std::transform(ch.values.begin(), ch.values.end(), v.begin(),
                 [&](double raw) { return shown_value(ch, raw); });
  // The filter runs after shown_value, so the threshold is compared with shown, filtered values
  // and not with raw ones.
  if (!std::holds_alternative<FilterNone>(ch.filter)) v = apply_filter(ch.filter, t, v);
  const std::size_t n = std::min(v.size(), t.size());
  const bool rising = trigger.edge != TriggerEdge::Falling;
  const bool falling = trigger.edge != TriggerEdge::Rising;
  const double th = trigger.threshold;
  for (std::size_t i = 1; i < n; ++i) {
    const double a = v[i - 1];
    const double b = v[i];
    if (a == b || !std::isfinite(a) || !std::isfinite(b)) continue;
    // The value before must lie strictly off the threshold, the value after may equal it. With
    // threshold 5, the samples 1, 5, 5, 8 give one rising cut, at the first 5, and no second one
    // on leaving it.
    const bool up = a < th && th <= b;
    const bool down = a > th && th >= b;
    if (!((rising && up) || (falling && down))) continue;
    // Linear interpolation between the two samples; b − a is not zero here because equal pairs
    // were skipped. Threshold 5 between 4 at 10.0 s and 8 at 10.1 s gives f = 0.25 and a cut at
    // 10.025 s.
    const double f = std::clamp((th - a) / (b - a), 0.0, 1.0);
    cuts.push_back(t[i - 1] + (t[i] - t[i - 1]) * f);
  }
}

// Sorted survivors of the span and the minimum gap; the gap is not checked against the end.
std::vector<double> kept_cuts(std::vector<double> cuts, double t0, double t1, double gap) {
  // Cuts on the session's very ends go too, since they would make laps of no length. NaN must be
  // gone before the sort, which needs a strict order.
  std::erase_if(cuts, [&](double c) { return !(std::isfinite(c) && c > t0 && c < t1); });
  std::sort(cuts.begin(), cuts.end());
  std::vector<double> kept;
  double reference = t0;
  for (double c : cuts) {
    // The gap is measured from the last kept cut, and from the session start for the first. With
    // t0 = 0 and a gap of 60, the cuts 50, 70, 120, 135 leave 70 and 135: 120 is only 50 after 70.
    if (c - reference >= gap) {
      kept.push_back(c);
      reference = c;
    }
  }
  return kept;
}

// [SECTION] standing start

double haversine_km(const std::array<double, 2>& p, const std::array<double, 2>& q) {
  // Points are latitude, then longitude, in degrees. The final factor is the formula's 2R for an
  // Earth radius of 6371 km.
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  const double phi1 = p[0] * kRad;
  const double phi2 = q[0] * kRad;
  const double sdphi = std::sin((phi2 - phi1) / 2);
  const double sdlam = std::sin((q[1] - p[1]) * kRad / 2);
  const double h = sdphi * sdphi + std::cos(phi1) * std::cos(phi2) * sdlam * sdlam;
  return 12742.0 * std::asin(std::sqrt(h));
}

// The speed from the track, smoothed by a centred three-sample mean (two at the ends).
std::optional<SpeedSeries> speed_from_track(const TrackPoints& track) {
  const std::size_t n = std::min(track.times.size(), track.points.size());
  if (n < 2) return std::nullopt;
  std::vector<double> raw(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) {
    const double dt = track.times[i] - track.times[i - 1];
    // raw[i] is the speed over the step that ends at fix i, so raw[0] stays 0. A step whose time
    // does not advance also stays 0, which avoids a division by zero. A step of 0.01 km in 1 s
    // gives 36 km/h.
    if (dt > 1e-9) raw[i] = haversine_km(track.points[i - 1], track.points[i]) / dt * 3600.0;
  }
  SpeedSeries s;
  s.times.assign(track.times.begin(), track.times.begin() + static_cast<std::ptrdiff_t>(n));
  s.kmh.resize(n);
  s.kmh[0] = (raw[0] + raw[1]) / 2;
  s.kmh[n - 1] = (raw[n - 2] + raw[n - 1]) / 2;
  for (std::size_t i = 1; i + 1 < n; ++i) s.kmh[i] = (raw[i - 1] + raw[i] + raw[i + 1]) / 3;
  return s;
}

// The speed from the track, only asked for when the session has no usable speed channel.
using TrackSpeed = std::function<std::optional<SpeedSeries>()>;

std::optional<SpeedSeries> standing_speed(const Dataset& ds, const TrackSpeed& from_track) {
  if (const auto index = find_channel(ds, "gps_speed_kmh")) {
    const Channel& ch = ds.channels[*index];
    const std::span<const double> t = effective_time(ds, ch);
    // Equal lengths let one index serve both series, and finding the start needs a sample with a
    // successor. Otherwise the track is used. The channel's filter is not applied here, unlike for
    // the trigger.
    if (t.size() == ch.values.size() && t.size() > 1) {
      SpeedSeries s;
      s.times.assign(t.begin(), t.end());
      s.kmh.resize(ch.values.size());
      std::transform(ch.values.begin(), ch.values.end(), s.kmh.begin(),
                     [&](double raw) { return shown_value(ch, raw); });
      return s;
    }
  }
  return from_track();
}

// Moves the first lap's start to the moment the speed last rises from a standstill before the lap
// ends. Without a usable speed, a stop or a departure after it, the lap stays as it was.
void apply_standing_start(const Dataset& ds, const Lap0Config& lap0, const TrackSpeed& from_track,
                          Lap& first) {
  const auto speed = standing_speed(ds, from_track);
  if (!speed) return;
  const std::vector<double>& t = speed->times;
  const std::vector<double>& v = speed->kmh;
  const std::size_t n = std::min(t.size(), v.size());
  if (n < 2) return;
  const double end = first.end;
  std::optional<std::size_t> stop;
  // Searched backwards so that the last stop before the lap's end wins over earlier ones. The
  // index is tested before it is decremented, so the unsigned countdown ends cleanly after 0.
  for (std::size_t i = n; i-- > 0;) {
    if (t[i] < end && std::isfinite(v[i]) && v[i] <= lap0.stop_kmh) {
      stop = i;
      break;
    }
  }
  // The code below reads sample k + 1, so a stop at the last sample is turned away.
  if (!stop || *stop == n - 1) return;
  const std::size_t k = *stop;
  bool departs = false;
  // Creeping above stop_kmh is not enough: go_kmh must also be reached before the lap ends.
  for (std::size_t m = k + 1; m < n && !departs; ++m) {
    departs = t[m] < end && std::isfinite(v[m]) && v[m] >= lap0.go_kmh;
  }
  if (!departs) return;
  double s = t[k];
  if (std::isfinite(v[k + 1]) && v[k + 1] > v[k]) {
    // Places the start where the speed passes stop_kmh. With a limit of 3, 1 km/h at 20.0 s and 9
    // km/h at 20.2 s give f = 0.25 and a start at 20.05 s. Without a finite rise the stopped
    // sample's own time is used.
    const double f = std::clamp((lap0.stop_kmh - v[k]) / (v[k + 1] - v[k]), 0.0, 1.0);
    s = t[k] + (t[k + 1] - t[k]) * f;
  }
  // The start only moves later and stays before the end, so the lap keeps a positive length. The
  // standing mark is set only when the start really moved.
  if (s < end && s > first.start) {
    first.start = s;
    first.standing = true;
  }
}

// [SECTION] top speed

// The largest finite value of raw × scale + offset (raw alone when not calibrated); −∞ when
// there is none. Two lanes at a time where the processor has them: the maximum is exact, so
// the order of the scan does not change it.
double finite_max(std::span<const double> raw, bool calibrated, double scale, double offset) {
  constexpr double kLow = -std::numeric_limits<double>::infinity();
  std::size_t i = 0;
  double best = kLow;
#if defined(__SSE2__)
  const __m128d zero = _mm_setzero_pd(), low = _mm_set1_pd(kLow);
  const __m128d mul = _mm_set1_pd(scale), add = _mm_set1_pd(offset);
  __m128d acc = low;
  for (; i + 2 <= raw.size(); i += 2) {
    // An unaligned load, because a lap may begin at any sample.
    __m128d v = _mm_loadu_pd(raw.data() + i);
    if (calibrated) v = _mm_add_pd(_mm_mul_pd(v, mul), add);
    const __m128d finite = _mm_cmpeq_pd(_mm_sub_pd(v, v), zero);  // v − v is 0 only then
    // Lanes that are not finite become −∞ before the maximum, which leaves acc unchanged.
    // _mm_max_pd returns its second operand when either is NaN, so an unmasked NaN would replace
    // the maximum found so far.
    acc = _mm_max_pd(acc, _mm_or_pd(_mm_and_pd(finite, v), _mm_andnot_pd(finite, low)));
  }
  alignas(16) double lanes[2];
  _mm_store_pd(lanes, acc);
  best = std::max(lanes[0], lanes[1]);
#endif
  // Takes the odd last value after the pairs, or the whole range where SSE2 is absent.
  for (; i < raw.size(); ++i) {
    const double v = calibrated ? raw[i] * scale + offset : raw[i];
    if (std::isfinite(v) && v > best) best = v;
  }
  return best;
}

// [SECTION] laps

// The laps with the gate's crossings already found (ignored without a gate).
std::vector<Lap> laps_from_crossings(const Dataset& ds, const LapConfig& config,
                                     std::span<const double> gate_crossings,
                                     const TrackSpeed& from_track) {
  if (ds.time.empty()) return {};
  const double t0 = ds.time.front();
  const double t1 = ds.time.back();
  // Written negated so that a NaN end time is turned away as well as a session without duration.
  if (!(t1 > t0)) return {};
  std::vector<double> cuts = config.manual;
  if (config.trigger) add_trigger_cuts(ds, *config.trigger, cuts);
  if (config.gate) cuts.insert(cuts.end(), gate_crossings.begin(), gate_crossings.end());
  std::vector<double> bounds = kept_cuts(std::move(cuts), t0, t1, min_lap_gap(config));
  // Tested before the session's ends are added, otherwise an uncut session would come back as one
  // lap.
  if (bounds.empty()) return {};
  // A session from 0 to 300 s with kept cuts 70 and 135 gets the bounds 0, 70, 135, 300 and so
  // laps of 70, 65 and 165 s. At least one cut means at least two laps, so front() below is valid.
  bounds.insert(bounds.begin(), t0);
  bounds.push_back(t1);
  std::vector<Lap> laps = laps_from_boundaries(bounds);
  if (config.lap0) apply_standing_start(ds, *config.lap0, from_track, laps.front());
  return laps;
}

}  // namespace

double min_lap_gap(const LapConfig& config) {
  // The positive floor also means that one time coming from two cut sources is kept once.
  return config.min_lap_s >= 0.2 ? config.min_lap_s : 0.2;  // NaN too
}

std::vector<Lap> compute_laps(const Dataset& ds, const LapConfig& config, std::string_view lat_name,
                              std::string_view lng_name) {
  if (!config.gate) return compute_laps(ds, config, {}, lat_name, lng_name);
  const std::vector<Seg> gate = {Seg{config.gate->a, config.gate->b}};
  const std::vector<std::vector<double>> crossings = track_crossings(ds, lat_name, lng_name, gate);
  return compute_laps(ds, config, crossings.front(), lat_name, lng_name);
}

std::vector<Lap> compute_laps(const Dataset& ds, const LapConfig& config,
                              const TrackPoints& track) {
  const std::vector<double> gate =
      config.gate ? gate_crossing_times(track.times, track.points, *config.gate)
                  : std::vector<double>{};
  // The callback borrows the track, and is used only within this call.
  return laps_from_crossings(ds, config, gate, [&] { return speed_from_track(track); });
}

std::vector<Lap> compute_laps(const Dataset& ds, const LapConfig& config,
                              std::span<const double> gate_crossings, std::string_view lat_name,
                              std::string_view lng_name) {
  // The track is extracted inside the callback, so the cost arises only if the standing start asks
  // for it.
  return laps_from_crossings(ds, config, gate_crossings, [&] {
    return speed_from_track(gps_track_points(ds, lat_name, lng_name));
  });
}

TrackPoints gps_track_points(const Dataset& ds, std::string_view lat_name,
                             std::string_view lng_name) {
  const auto lat = find_channel_exact(ds, lat_name);
  const auto lng = find_channel_exact(ds, lng_name);
  if (!lat || !lng) return {};
  // The validity channel is optional: when absent, the empty index is passed on and the track is
  // still extracted.
  return extract_track(ds, *lat, *lng, find_channel_exact(ds, "gps_valid"));
}

std::vector<double> gate_crossing_times(std::span<const double> times,
                                        std::span<const std::array<double, 2>> points,
                                        const GateConfig& gate) {
  const std::vector<Seg> line = {Seg{gate.a, gate.b}};
  // crossings_of_lines returns one list per line even when there are too few points, so front()
  // exists.
  return std::move(crossings_of_lines(times, points, line).front());
}

std::vector<Lap> laps_from_boundaries(std::span<const double> boundaries) {
  std::vector<Lap> laps;
  if (boundaries.size() < 2) return laps;
  laps.reserve(boundaries.size() - 1);
  // Each inner boundary ends one lap and starts the next, so the laps join without gaps.
  for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
    laps.push_back(Lap{i + 1, boundaries[i], boundaries[i + 1], false});
  }
  return laps;
}

std::vector<double> calibrated_channel_values(const Dataset& ds, std::size_t channel,
                                              std::span<const double> reference) {
  if (channel >= ds.channels.size()) return {};
  const Channel& ch = ds.channels[channel];
  std::vector<double> v(ch.values.size());
  std::transform(ch.values.begin(), ch.values.end(), v.begin(),
                 [&](double raw) { return shown_value(ch, raw); });
  // Values already on the reference need no resampling; the others go from their own time base
  // onto it.
  if (uses_time_base(ds, ch, reference)) return v;
  return resample_linear(effective_time(ds, ch), v, reference);
}

std::vector<std::vector<double>> compute_lap_sectors(const Dataset& ds, std::span<const Lap> laps,
                                                     std::span<const Seg> splits,
                                                     std::string_view lat_name,
                                                     std::string_view lng_name) {
  if (laps.empty()) return {};
  // Without split lines the position channels are not read, and each lap is one sector of its full
  // duration.
  if (splits.empty()) return compute_lap_sectors(laps, {});
  return compute_lap_sectors(laps, track_crossings(ds, lat_name, lng_name, splits));
}

std::vector<std::vector<double>> compute_lap_sectors(std::span<const Lap> laps,
                                                     std::span<const Seg> splits,
                                                     const TrackPoints& track) {
  if (laps.empty()) return {};
  if (splits.empty()) return compute_lap_sectors(laps, {});
  return compute_lap_sectors(laps, crossings_of_lines(track.times, track.points, splits));
}

std::vector<std::vector<double>> compute_lap_sectors(
    std::span<const Lap> laps, std::span<const std::vector<double>> split_crossings) {
  std::vector<std::vector<double>> sectors;
  sectors.reserve(laps.size());
  std::vector<double> marks;
  for (const Lap& lap : laps) {
    marks.assign(1, lap.start);
    for (const std::vector<double>& line : split_crossings) {
      // Strictly inside, since a crossing on the lap's border would add a sector of no length. A
      // line not crossed in this lap adds no mark, so laps can differ in their number of sectors.
      const auto inside = std::find_if(line.begin(), line.end(),
                                       [&](double c) { return c > lap.start && c < lap.end; });
      if (inside != line.end()) marks.push_back(*inside);
    }
    marks.push_back(lap.end);
    // The lines may be listed in another order than they are driven. A lap from 10 to 70 s crossed
    // at 55 and then 30 gives the marks 10, 30, 55, 70 and the sectors 20, 25, 15, which add up to
    // the lap.
    std::sort(marks.begin(), marks.end());
    std::vector<double>& out = sectors.emplace_back();
    out.reserve(marks.size() - 1);
    for (std::size_t i = 1; i < marks.size(); ++i) out.push_back(marks[i] - marks[i - 1]);
  }
  return sectors;
}

std::vector<double> lap_top_speeds(const Dataset& ds, std::span<const Lap> laps) {
  if (laps.empty()) return {};
  std::optional<std::size_t> index;
  for (std::string_view name : {"gps_speed_kmh", "fus_speed_kmh", "speed_kmh"}) {
    // The first name found decides, even if its samples turn out to hold no finite value; later
    // names are not tried then.
    if ((index = find_channel(ds, name))) break;
  }
  if (!index) return {};
  const Channel& ch = ds.channels[*index];
  const std::span<const double> t = effective_time(ds, ch);
  const double scale = ch.cal ? ch.cal->scale : 1.0;
  const double offset = ch.cal ? ch.cal->offset : 0.0;
  std::vector<double> top(laps.size(), kNaN);
  // Laps write their own slots.
  const auto lap_top = [&](std::size_t k) {
    const Lap& lap = laps[k];
    // Binary searches, so the time base must ascend. Both lap ends are included: a sample exactly
    // on a shared border counts for both laps.
    const auto first =
        static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), lap.start) - t.begin());
    // The channel may hold fewer values than times, so the range is cut at the end of the values.
    const std::size_t last = std::min(
        static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), lap.end) - t.begin()),
        ch.values.size());
    if (first >= last) return;  // no sample (an empty time base included)
    const std::span<const double> inside(ch.values.data() + first, last - first);
    const double best = finite_max(inside, ch.cal.has_value(), scale, offset);
    // −∞ means that no finite value was found, and the slot keeps its NaN.
    if (best > -std::numeric_limits<double>::infinity()) top[k] = best;
  };
  // A run that parallel_for could not finish is repeated in full, which is harmless because each
  // lap computes the same result again.
  if (!parallel_for(laps.size(), lap_top)) {
    for (std::size_t k = 0; k < laps.size(); ++k) lap_top(k);
  }
  return top;
}

}  // namespace vexo
