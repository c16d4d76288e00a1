#pragma once
// The session summary's rows, from the laps, their sectors, the keep threshold and the
// session's speed; cached in the window until one of those changes.
//
// Two keys guard the cache. The speed figures (top speed, the best lap's average) scan the
// speed channel and build one lap's GPS path, so they are recomputed only when the laps or
// the speed and position channels change; the lap statistics and the row texts also follow
// the sectors, the threshold and the language, and cost next to nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/lap.h"
#include "data/session_stats.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

// The laps the summary covers: the window's, else one lap over the session's time base
// (number 1, not a standing start); none when there is no lap and no forward time base.
std::optional<std::vector<Lap>> session_stats_laps(std::span<const Lap> laps,
                                                   std::span<const double> session_time);

// The highest finite speed inside the laps (samples from the first at or after a lap's start
// to the last at or before its end) and the first lap that reaches it.
struct TopSpeed {
  double kmh = 0.0;
  std::uint64_t lap_number = 0;
  std::size_t lap_index = 0;  // that lap's position in the list
  bool operator==(const TopSpeed&) const = default;
};
std::optional<TopSpeed> laps_top_speed(std::span<const double> times, std::span<const double> kmh,
                                       std::span<const Lap> laps);

// The channel the session's speed series comes from (speed_series_kmh's choice) and the
// factor that turns its shown values into km/h.
struct SpeedSource {
  std::size_t channel = 0;
  double factor = 1.0;
  bool operator==(const SpeedSource&) const = default;
};
std::optional<SpeedSource> speed_source(const Dataset& session);

// The best lap's GPS distance and its average speed.
struct LapAverage {
  double kmh = 0.0;
  double distance_m = 0.0;
  bool operator==(const LapAverage&) const = default;
};
std::optional<LapAverage> best_lap_average(const Dataset& session, const Lap& best);

// What the speed rows show; `has_speed` is false when the session has no speed series.
struct SessionSpeedFigures {
  bool has_speed = false;
  std::optional<TopSpeed> top;
  std::optional<LapAverage> best_average;
  bool operator==(const SessionSpeedFigures&) const = default;
};
// `best` is the best lap's index into `laps`, when there is one.
SessionSpeedFigures session_speed_figures(const Dataset& session, std::span<const Lap> laps,
                                          std::optional<std::size_t> best);

struct SessionStatsRow {
  std::string label;
  std::string value;  // localised
  bool highlight = false;
  std::string hover;  // empty: none
  bool operator==(const SessionStatsRow&) const = default;
};

// Everything the view draws, in the current language.
struct SessionStatsSheet {
  bool no_data = true;
  std::string kept_text;  // "3 / 4 tours"
  std::vector<SessionStatsRow> rows;
  std::vector<SessionStatsRow> sector_rows;  // empty: no section
  bool has_speed = false;
  std::vector<SessionStatsRow> speed_rows;
};

// `titles` names the laps the statistics were computed over, in their order; the statistics'
// lap numbers are positions in that list counted from 1.
SessionStatsSheet session_stats_sheet(const SessionStatistics& stats,
                                      const SessionSpeedFigures& speed,
                                      std::span<const std::string> titles);

// The laps the summary's figures are taken over, as `compute_session_stats` reads them: per
// lap its duration, or NaN for a lap that does not count (`lap_counts`), so that an out lap,
// an in lap or a lap under the minimum lap time is never the best, never kept and sets no
// best sector; the pseudo-lap of a session without laps counts. Lap numbers are positions.
struct CountedLaps {
  std::vector<double> durations;
  std::vector<std::uint64_t> numbers;
  std::vector<std::vector<double>> sectors;  // empty for a lap that does not count
  std::vector<std::string> titles;           // `lap_title`; "Lap 1" for the pseudo-lap
  std::optional<std::size_t> best;           // the counting lap of shortest duration
};
CountedLaps counted_laps(std::span<const Lap> laps, bool pseudo_lap, std::size_t lap_count,
                         double min_lap_s, std::span<const std::vector<double>> sectors);

// Where a channel's samples live and how they are calibrated: a changed fingerprint means
// the channel's shown values may have changed.
struct ChannelFingerprint {
  std::optional<std::size_t> index;
  SeriesAddress values;
  SeriesAddress times;
  std::optional<ChannelCal> cal;
  bool operator==(const ChannelFingerprint&) const = default;
};

// The inputs of the speed figures: the laps (the session's time base stands for the
// pseudo-lap), every speed channel the speed series may come from, the position pair and
// the GPS validity channel.
struct SessionSpeedKey {
  std::vector<Lap> laps;
  std::optional<std::size_t> best;
  SeriesAddress session_time;
  std::array<ChannelFingerprint, 5> speed;
  std::array<ChannelFingerprint, 3> position;
  bool operator==(const SessionSpeedKey&) const = default;
};

// The inputs of the statistics and of the row texts.
struct SessionStatsKey {
  std::vector<Lap> laps;
  std::size_t lap_count = 0;
  std::uint64_t min_lap_bits = 0;
  std::vector<std::vector<double>> sectors;
  std::uint64_t keep_pct_bits = 0;
  bool english = false;
  bool operator==(const SessionStatsKey&) const = default;
};

struct SessionStatsCache {
  std::optional<SessionSpeedKey> speed_key;
  SessionSpeedFigures speed;
  std::optional<SessionStatsKey> key;
  SessionStatsSheet sheet;
  // How many times each part was computed, for the tests and the benchmark.
  std::uint64_t speed_computations = 0;
  std::uint64_t sheet_computations = 0;
};

SessionSpeedKey session_speed_key(const Dataset& session, std::span<const Lap> laps,
                                  std::optional<std::size_t> best);

// The sheet for the window's laps, sectors and threshold, recomputed only when a key changed.
// `lap_count` and `min_lap_s` decide which of the laps count (`lap_counts`).
const SessionStatsSheet& session_stats_cached(SessionStatsCache& cache, const Dataset& session,
                                              std::span<const Lap> window_laps,
                                              std::size_t lap_count, double min_lap_s,
                                              std::span<const std::vector<double>> sectors,
                                              double keep_pct);

}  // namespace vexo
