/*
 * Builds the session summary from laps, sector times, and the speed and position channels.
 * session_stats_cached drives it: it settles the laps, marks those that count, and compares one
 * key for the speed figures and another for the sheet. The speed figures come first because the
 * sheet is written from the copy held in the cache, and new ones force a new sheet. Per-lap lists
 * keep one entry for each lap, counting or not, so a position means the same lap in all of them.
 * Figures that could not be computed travel as empty optionals and become a dash only when a row
 * is made.
 */
#include "plot_model/reports/session_stats_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "analysis/corners.h"
#include "base/saturate.h"
#include "data/lap_time_text.h"
#include "data/position_source.h"
#include "i18n/i18n.h"

namespace vexo {
namespace {

// Stands in for a missing figure, so the row stays in place instead of disappearing.
constexpr std::string_view kNoStat = "—";
// The channels speed_series_kmh reads, in its order, and their factors to km/h.
constexpr std::array<std::string_view, 5> kSpeedNames = {"gps_speed_kmh", "fus_speed_kmh", "speed",
                                                         "fused_speed", "Speed"};
// Paired with kSpeedNames by position, so both arrays must change together. The factor 3.6 turns
// m/s into km/h: 50 becomes 180.
constexpr std::array<double, 5> kSpeedFactors = {1.0, 1.0, 1.0, 3.6, 1.0};

// The highest finite value_at(i) over the samples inside the laps and the first lap that
// reaches it; each lap's samples found by bisection on the times.
template <class ValueAt>
std::optional<TopSpeed> top_over_laps(std::span<const double> times, std::size_t n,
                                      std::span<const Lap> laps, const ValueAt& value_at) {
  // Bisection needs ascending times. The range stops at the shorter of n and the time count, so
  // value_at is never asked for an index beyond the values when the two lengths differ.
  const auto t_begin = times.begin();
  const auto t_end = times.begin() + static_cast<std::ptrdiff_t>(std::min(n, times.size()));
  std::optional<TopSpeed> top;
  for (std::size_t k = 0; k < laps.size(); ++k) {
    const Lap& lap = laps[k];
    // Both ends are inclusive: with times 0, 1, 2, 3 and a lap from 1 to 2, from is 1 and to is 3,
    // so samples 1 and 2 are read. A sample exactly on the boundary of two adjoining laps is seen
    // by both, and a lap without samples leaves the loop empty.
    const auto from =
        static_cast<std::size_t>(std::lower_bound(t_begin, t_end, lap.start) - t_begin);
    const auto to = static_cast<std::size_t>(std::upper_bound(t_begin, t_end, lap.end) - t_begin);
    for (std::size_t i = from; i < to; ++i) {
      const double v = value_at(i);
      // Strictly higher: the first lap to reach the top keeps it.
      if (std::isfinite(v) && (!top || v > top->kmh)) top = TopSpeed{v, lap.number, k};
    }
  }
  return top;
}

// Notes where the samples are instead of comparing them, which keeps the key check cheap on long
// recordings. A missing channel gives the default fingerprint with no index, so a channel that
// appears or vanishes also changes the key.
ChannelFingerprint fingerprint(const Dataset& session, std::optional<std::size_t> index) {
  ChannelFingerprint f;
  if (!index || *index >= session.channels.size()) return f;
  const Channel& ch = session.channels[*index];
  f.index = index;
  f.values = SeriesAddress::of(ch.values);
  f.times = SeriesAddress::of(effective_time(session, ch));
  f.cal = ch.cal;
  return f;
}

// The named channels cut to the samples of one lap and one more on either side, each on its
// own time base: the path of the lap is the same as over the whole session (a position
// channel resampled onto the latitude's times still has its neighbours at the lap's ends),
// without taking the whole session's track for one lap.
Dataset position_channels_around(const Dataset& session,
                                 std::initializer_list<std::string_view> names, const Lap& lap) {
  Dataset out;
  for (const std::string_view name : names) {
    const auto index = find_channel_exact(session, name);
    // A channel the session lacks is skipped, not added empty, so a lookup by name in the result
    // fails as it would on the session.
    if (!index) continue;
    const Channel& ch = session.channels[*index];
    const std::span<const double> times = effective_time(session, ch);
    // With times 0, 1, 2, 3, 4 and a lap from 1.5 to 2.5, lo is 2 and hi is 3; from becomes 1 and
    // to becomes 4, which keeps samples 1, 2 and 3.
    const auto lo = std::lower_bound(times.begin(), times.end(), lap.start) - times.begin();
    const auto hi = std::upper_bound(times.begin(), times.end(), lap.end) - times.begin();
    // The step back is done in a signed type: at lo = 0 it gives -1, which is clamped to 0, where
    // an unsigned subtraction would wrap to a huge index.
    const auto from = static_cast<std::size_t>(std::max<std::ptrdiff_t>(lo - 1, 0));
    const std::size_t to = std::min(static_cast<std::size_t>(hi) + 1, times.size());
    Channel cut;
    cut.name = ch.name;
    // The values are copied uncalibrated, so the calibration has to travel with them.
    cut.cal = ch.cal;
    cut.time = Samples(times.begin() + static_cast<std::ptrdiff_t>(from),
                       times.begin() + static_cast<std::ptrdiff_t>(to));
    // A channel may hold fewer values than times. The copy stops at the last value, and when even
    // the first kept time has none the values stay empty.
    const std::size_t value_end = std::min(to, ch.values.size());
    if (from < value_end) {
      cut.values.assign(ch.values.begin() + static_cast<std::ptrdiff_t>(from),
                        ch.values.begin() + static_cast<std::ptrdiff_t>(value_end));
    }
    out.channels.push_back(std::move(cut));
  }
  return out;
}

// The value is localised here as a whole, so callers pass plain fmt text and must not localise it
// first. The label and hover are translated at once, which ties the finished row to the current
// language. A caller that gives hover_fr must give hover_en too.
SessionStatsRow row(const char* fr, const char* en, std::optional<std::string> value,
                    bool highlight = false, const char* hover_fr = nullptr,
                    const char* hover_en = nullptr) {
  SessionStatsRow r;
  r.label = translate(fr, en);
  r.value = value ? localize_numbers(std::move(*value)) : std::string(kNoStat);
  r.highlight = highlight;
  if (hover_fr) r.hover = translate(hover_fr, hover_en);
  return r;
}

std::optional<std::string> lap_time_value(const std::optional<double>& t) {
  if (!t) return std::nullopt;
  return format_lap_time(*t);
}

// The name of the lap at `number`, a position counted from 1.
std::string title_at(std::span<const std::string> titles, std::uint64_t number) {
  // Position 3 reads titles[2]. Testing for at least 1 first keeps number - 1 from wrapping at 0;
  // a position outside the list gives an empty name.
  return number >= 1 && number <= titles.size() ? titles[number - 1] : std::string();
}

// Each row is pushed whether or not its figure exists, so the number and order of rows stay the
// same from one session to the next.
std::vector<SessionStatsRow> lap_rows(const SessionStatistics& st,
                                      std::span<const std::string> titles) {
  std::vector<SessionStatsRow> rows;
  std::optional<std::string> best;
  if (st.best_lap_s) {
    best = fmt::format("{}   ({})", format_lap_time(*st.best_lap_s),
                       title_at(titles, st.best_lap_number));
  }
  rows.push_back(row("Meilleur tour", "Best lap", best, true));

  std::optional<std::string> theoretical;
  if (st.theoretical_best_s && st.gap_to_theoretical_s) {
    // The minus of the gain is part of the wording and stays U+2212 in English too.
    theoretical = fmt::format("{}   (\u2212{:.3f} s)", format_lap_time(*st.theoretical_best_s),
                              *st.gap_to_theoretical_s);
  }
  rows.push_back(row("Meilleur théorique", "Theoretical best", theoretical,
                     st.theoretical_best_s.has_value(),
                     "Somme des meilleurs secteurs : le tour qu'on avait dans les mains. "
                     "Nécessite des lignes de split.",
                     "Sum of the best sectors: the lap that was there for the taking. Requires "
                     "split lines."));
  rows.push_back(
      row("Médiane des tours retenus", "Median of kept laps", lap_time_value(st.median_s)));
  rows.push_back(row("Moyenne des tours retenus", "Mean of kept laps", lap_time_value(st.mean_s)));

  std::optional<std::string> spread;
  if (st.std_dev_s && st.cv_pct)
    spread = fmt::format("{:.3f} s   ({:.2f} %)", *st.std_dev_s, *st.cv_pct);
  rows.push_back(row("Régularité (écart-type)", "Consistency (std dev)", spread, false,
                     "Dispersion des chronos retenus : plus c'est bas, plus le pilote répète le "
                     "même tour",
                     "Spread of the kept lap times: the lower, the more the driver repeats the "
                     "same lap"));

  std::optional<std::string> drift;
  // The plus flag writes the sign of a rise as well, so a slope of 0.052 reads "+0.052 s / lap"
  // and cannot be taken for a plain duration.
  if (st.drift_s_per_lap)
    drift = fmt::format("{:+.3f} s / {}", *st.drift_s_per_lap, translate("tour", "lap"));
  rows.push_back(row("Dérive des chronos", "Lap time drift", drift, false,
                     "Pente des chronos au fil des tours : positif = ça se dégrade (pneus, "
                     "essence, pilote)",
                     "Slope of lap times over the session: positive = degrading (tyres, fuel, "
                     "driver)"));
  return rows;
}

std::vector<SessionStatsRow> sector_rows(const SessionStatistics& st,
                                         std::span<const std::string> titles) {
  std::vector<SessionStatsRow> rows;
  for (std::size_t s = 0; s < st.sector_bests.size(); ++s) {
    const SectorBest& b = st.sector_bests[s];
    SessionStatsRow r;
    r.label = fmt::format("S{}", s + 1);
    // These rows bypass row(), so the number is localised and the dash chosen here. A sector
    // without a best keeps its row, which keeps the S numbers in step with the sector order.
    r.value = b.best_s ? localize_numbers(
                             fmt::format("{:.3f} s   ({})", *b.best_s, title_at(titles, b.lap_no)))
                       : std::string(kNoStat);
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<SessionStatsRow> speed_rows(const SessionStatistics& st,
                                        const SessionSpeedFigures& speed,
                                        std::span<const std::string> titles) {
  std::vector<SessionStatsRow> rows;
  std::optional<std::string> top;
  if (speed.top) {
    // title_at counts from 1, hence the + 1 on the list index. The lap's own lap_number is not
    // used, as it need not match its position in the list.
    top = fmt::format("{:.1f} km/h   ({})", speed.top->kmh,
                      title_at(titles, speed.top->lap_index + 1));
  }
  rows.push_back(row("Vitesse maximale", "Top speed", top));
  // Without a best lap this row is left out altogether; with one whose distance could not be
  // found, it shows the dash.
  if (st.best_lap_s) {
    std::optional<std::string> average;
    if (speed.best_average) {
      average = fmt::format("{:.1f} km/h   ({:.0f} m)", speed.best_average->kmh,
                            speed.best_average->distance_m);
    }
    rows.push_back(row("Moyenne du meilleur tour", "Best lap average", average));
  }
  return rows;
}

}  // namespace

std::optional<std::vector<Lap>> session_stats_laps(std::span<const Lap> laps,
                                                   std::span<const double> session_time) {
  if (!laps.empty()) return std::vector<Lap>(laps.begin(), laps.end());
  // The negated comparison also rejects a time base whose first or last entry is NaN, which a test
  // for back <= front would let through.
  if (session_time.empty() || !(session_time.back() > session_time.front())) return std::nullopt;
  return std::vector<Lap>{Lap{1, session_time.front(), session_time.back(), false}};
}

std::optional<TopSpeed> laps_top_speed(std::span<const double> times, std::span<const double> kmh,
                                       std::span<const Lap> laps) {
  return top_over_laps(times, kmh.size(), laps, [&](std::size_t i) { return kmh[i]; });
}

// The first name in the list with usable samples wins. A channel with fewer than two times, or
// with unequal counts of times and values, is passed over for the next name, so an empty preferred
// channel does not hide a filled one.
std::optional<SpeedSource> speed_source(const Dataset& session) {
  for (std::size_t k = 0; k < kSpeedNames.size(); ++k) {
    const auto index = find_channel(session, kSpeedNames[k]);
    if (!index) continue;
    const Channel& ch = session.channels[*index];
    const std::size_t times = effective_time(session, ch).size();
    if (times < 2 || times != ch.values.size()) continue;
    return SpeedSource{*index, kSpeedFactors[k]};
  }
  return std::nullopt;
}

CountedLaps counted_laps(std::span<const Lap> laps, bool pseudo_lap, std::size_t lap_count,
                         double min_lap_s, std::span<const std::vector<double>> sectors) {
  CountedLaps out;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = 0; i < laps.size(); ++i) {
    const Lap& lap = laps[i];
    // The pseudo-lap skips lap_counts, so a recording shorter than the minimum lap time still gets
    // its figures.
    const bool counts = pseudo_lap || lap_counts(lap, lap_count, min_lap_s);
    const double d = lap.end - lap.start;
    out.durations.push_back(counts ? d : kNaN);
    // The position is stored, not lap.number, because title_at later uses it to find the lap's
    // name.
    out.numbers.push_back(i + 1);
    // The sector list may be shorter than the lap list; laps beyond its end get no sectors.
    out.sectors.push_back(counts && i < sectors.size() ? sectors[i] : std::vector<double>{});
    out.titles.push_back(pseudo_lap ? std::string("Lap 1") : lap_title(lap, lap_count));
    // Strictly shorter, so the earlier of two equal laps stays best: durations 95.2, NaN, 93.4,
    // 93.4 give index 2. Zero, negative and non-finite durations are never chosen.
    if (counts && std::isfinite(d) && d > 0.0 && (!out.best || d < out.durations[*out.best])) {
      out.best = i;
    }
  }
  return out;
}

std::optional<LapAverage> best_lap_average(const Dataset& session, const Lap& best) {
  const double time = best.end - best.start;
  const auto [lat, lng] = best_position_channel_names(session);
  const Dataset lap = position_channels_around(session, {lat, lng, "gps_valid"}, best);
  const std::optional<LapPath> path = build_lap_path(lap, best.start, best.end, lat, lng);
  // Written as a negation so that a NaN duration is refused along with zero and negative ones,
  // before the division below.
  if (!path || !(time > 0.0)) return std::nullopt;
  const double distance = path->s.empty() ? 0.0 : path->s.back();
  // 4000 m in 90 s is 44.4 m/s, which times 3.6 gives 160 km/h.
  return LapAverage{distance / time * 3.6, distance};
}

SessionSpeedFigures session_speed_figures(const Dataset& session, std::span<const Lap> laps,
                                          std::optional<std::size_t> best) {
  SessionSpeedFigures f;
  const std::optional<SpeedSource> source = speed_source(session);
  // Without a speed channel the GPS average is not computed either, since the sheet then drops the
  // whole speed section.
  if (!source) return f;
  f.has_speed = true;
  // Read in place: a copy of a long session's speed in km/h costs more than the scan.
  const Channel& ch = session.channels[source->channel];
  // All laps are scanned, including those that do not count, so the top speed may come from an out
  // lap. The calibration is applied before the factor, because the factor is meant for shown
  // values.
  f.top = top_over_laps(effective_time(session, ch), ch.values.size(), laps, [&](std::size_t i) {
    return shown_value(ch, ch.values[i]) * source->factor;
  });
  if (best && *best < laps.size()) f.best_average = best_lap_average(session, laps[*best]);
  return f;
}

SessionStatsSheet session_stats_sheet(const SessionStatistics& stats,
                                      const SessionSpeedFigures& speed,
                                      std::span<const std::string> titles) {
  SessionStatsSheet sheet;
  // A default sheet reports no data, so this flag must be cleared for the rows to count.
  sheet.no_data = false;
  sheet.kept_text =
      fmt::format("{} / {} {}", stats.kept_count, stats.lap_count, translate("tours", "laps"));
  sheet.rows = lap_rows(stats, titles);
  sheet.sector_rows = sector_rows(stats, titles);
  sheet.has_speed = speed.has_speed;
  if (speed.has_speed) sheet.speed_rows = speed_rows(stats, speed, titles);
  return sheet;
}

SessionSpeedKey session_speed_key(const Dataset& session, std::span<const Lap> laps,
                                  std::optional<std::size_t> best) {
  SessionSpeedKey key;
  key.laps.assign(laps.begin(), laps.end());
  key.best = best;
  key.session_time = SeriesAddress::of(session.time);
  // Every candidate is recorded, not just the chosen one: a preferred channel that becomes usable
  // changes what speed_source picks, even if the channel used so far is untouched.
  for (std::size_t k = 0; k < kSpeedNames.size(); ++k)
    key.speed[k] = fingerprint(session, find_channel(session, kSpeedNames[k]));
  const auto [lat, lng] = best_position_channel_names(session);
  key.position = {fingerprint(session, find_channel_exact(session, lat)),
                  fingerprint(session, find_channel_exact(session, lng)),
                  fingerprint(session, find_channel_exact(session, "gps_valid"))};
  return key;
}

const SessionStatsSheet& session_stats_cached(SessionStatsCache& cache, const Dataset& session,
                                              std::span<const Lap> window_laps,
                                              std::size_t lap_count, double min_lap_s,
                                              std::span<const std::vector<double>> sectors,
                                              double keep_pct) {
  const std::optional<std::vector<Lap>> laps = session_stats_laps(window_laps, session.time);
  // Dropping both keys makes the next call with laps recompute everything instead of matching a
  // key whose sheet has just been wiped.
  if (!laps) {
    cache.key.reset();
    cache.speed_key.reset();
    cache.sheet = SessionStatsSheet{};
    return cache.sheet;
  }
  // Runs on every call, cached or not, because the best lap's index is part of the speed key.
  const CountedLaps counted =
      counted_laps(*laps, window_laps.empty(), lap_count, min_lap_s, sectors);
  SessionSpeedKey speed_key = session_speed_key(session, *laps, counted.best);
  bool changed = false;
  // An empty optional differs from any key, so the first call always computes.
  if (cache.speed_key != speed_key) {
    cache.speed = session_speed_figures(session, *laps, counted.best);
    cache.speed_key = std::move(speed_key);
    ++cache.speed_computations;
    // The sheet key holds nothing about the channels, so this flag is what carries a speed change
    // into the row texts.
    changed = true;
  }
  // The fields are filled by position and must follow the order in SessionStatsKey. Comparing the
  // thresholds as bits lets a NaN equal itself, where comparing doubles would rebuild the sheet on
  // each call.
  SessionStatsKey key{*laps,
                      lap_count,
                      std::bit_cast<std::uint64_t>(min_lap_s),
                      std::vector<std::vector<double>>(sectors.begin(), sectors.end()),
                      std::bit_cast<std::uint64_t>(keep_pct),
                      is_english()};
  if (changed || cache.key != key) {
    const SessionStatistics stats =
        compute_session_stats(counted.durations, counted.numbers, counted.sectors, keep_pct);
    cache.sheet = session_stats_sheet(stats, cache.speed, counted.titles);
    cache.key = std::move(key);
    ++cache.sheet_computations;
  }
  // The reference points into the cache, so the next call with the same cache may overwrite what
  // it shows.
  return cache.sheet;
}

}  // namespace vexo
