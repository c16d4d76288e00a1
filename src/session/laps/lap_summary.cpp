/*
 * Builds the texts and comparison tones of one lap from the lap list and its parallel sector and
 * speed arrays. A caller finds the fastest lap and runs `best_sector_times` first, then passes
 * both to `format_lap_summary` for each lap it wants. The parallel arrays may be shorter than the
 * lap list: an index past their end simply leaves that part out. Tones are 1 for faster and 2 for
 * slower wherever a difference was measured.
 */
#include "session/laps/lap_summary.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "i18n/i18n.h"
#include "session/laps/lap_texts.h"

namespace vexo {

std::vector<double> best_sector_times(std::span<const Lap> laps,
                                      std::span<const std::vector<double>> sectors,
                                      std::size_t sector_count, double min_lap_s) {
  std::vector<double> best(sector_count, std::numeric_limits<double>::infinity());
  const std::size_t n = laps.size();
  for (std::size_t a = 0; a < n && a < sectors.size(); ++a) {
    // Laps with another sector count are skipped, since their sector i covers a different stretch
    // of track.
    if (!lap_counts(laps[a], n, min_lap_s) || sectors[a].size() != sector_count) continue;
    for (std::size_t i = 0; i < sector_count; ++i) {
      const double d = sectors[a][i];
      if (std::isfinite(d) && d < best[i]) best[i] = d;
    }
  }
  return best;
}

LapSummary format_lap_summary(std::size_t a, std::span<const Lap> laps,
                              std::span<const std::vector<double>> sectors,
                              std::span<const double> speeds, std::optional<std::size_t> reference,
                              std::optional<std::size_t> fastest,
                              std::span<const double> best_sectors, double min_lap_s,
                              bool cumulative, bool english, std::span<const bool> excluded) {
  LapSummary out;
  const std::size_t n = laps.size();
  if (a >= n) return out;
  // No reference reads as one past the laps: no lap is it and none is measured against it.
  const std::size_t r = reference.value_or(n);
  const Lap& lap = laps[a];
  // With 5 laps, numbers 2, 3 and 4 pass. The bound on `i` lets the "no reference" index be tested
  // without reading past the list.
  auto is_timed = [&](std::size_t i) { return i < n && laps[i].number >= 2 && laps[i].number < n; };
  const bool excluded_a = a < excluded.size() && excluded[a];
  out.timed = is_timed(a);
  out.marked = excluded_a || out.timed;
  out.label = lap_label(lap, n);
  out.time = format_lap_time_local(lap_duration(lap), english);

  // Delta to the reference lap.
  if (a == r) {
    // Tested before exclusion, so an excluded reference lap still reads as the reference.
    out.delta_tone = 0;
  } else if (excluded_a) {
    out.delta_tone = 3;
  } else if (out.timed && r < n) {
    const double w = lap_duration(lap) - lap_duration(laps[r]);
    // Differences within 1e-6 s count as equal. A lap of 61.25 against 60.5 gives w = 0.75, tone 2
    // and "+0.75"; the sign is written here, hence the absolute value below.
    out.delta_tone = w < -1e-6 ? 1 : (w > 1e-6 ? 2 : 0);
    out.delta = (w < 0 ? "−" : "+") + format_fixed_decimals(std::abs(w), 2, english);
  } else if (out.timed) {
    out.delta = "—";  // nothing counts to be measured against
  } else {
    // No difference is set here, so these tones tell the out lap from the in lap and not a pace.
    out.delta_tone = lap.number < 2 ? 1 : 2;
  }

  // Sectors.
  if (a < sectors.size() && sectors[a].size() >= 2) {
    const auto& own = sectors[a];
    const bool compare =
        out.timed && is_timed(r) && r < sectors.size() && sectors[r].size() == own.size() && a != r;
    double start = lap.start;
    double running = 0.0;
    for (std::size_t i = 0; i < own.size(); ++i) {
      SectorItem item;
      // For a lap starting at 100 with sectors 20 and 25, the spans are 100–120 and 120–145, and
      // the cumulative texts 20.00 and 45.00. Tone and best mark still use the single sector's
      // time.
      running += own[i];
      item.text = format_fixed_decimals(cumulative ? running : own[i], 2, english);
      item.number = i + 1;
      item.start = start;
      item.end = start + own[i];
      start = item.end;
      if (compare) {
        const double d = own[i] - sectors[r][i];
        item.tone = d < -1e-6 ? 1 : (d > 1e-6 ? 2 : 0);
      }
      item.best = lap_counts(lap, n, min_lap_s) && best_sectors.size() == own.size() &&
                  std::abs(own[i] - best_sectors[i]) < 1e-6;
      out.sectors.push_back(std::move(item));
    }
  }

  out.best = fastest == a;

  if (a < speeds.size() && std::isfinite(speeds[a])) {
    out.speed = localize_numbers(fmt::format("{:.0f} km/h", speeds[a]));
  }
  return out;
}

}  // namespace vexo
