/*
 * Turns laps, sector times and formatted summaries into what the strip's cards show.
 * `fastest_counting_lap` and `lap_counts` decide which laps may serve as the fallback reference or
 * contribute to the sector bests, under one shared `min_lap_s`. `lap_card_state` reads a finished
 * `LapSummary`, so that summary has to be formatted first, for the same lap. `shown_range_of`
 * works apart from these, carrying a session range onto the joined or compared axis. Nothing is
 * kept between calls.
 */
#include "session/laps/lap_strip_model.h"

#include <algorithm>
#include <numeric>

#include "VexoFramework/palette.h"
#include "analysis/joined_laps.h"
#include "session/comparison/comparison_time.h"
#include "session/laps/lap_summary.h"

namespace vexo {

namespace {

// The joined lap whose session span holds `t`.
const JoinSegment* joined_segment_at(std::span<const JoinSegment> segments, double t) {
  // Both ends are inclusive, so a time shared by two touching segments goes to the earlier one.
  for (const JoinSegment& s : segments) {
    if (s.start <= t && t <= s.end) return &s;
  }
  return nullptr;
}

}  // namespace

std::optional<std::size_t> strip_reference_lap(std::span<const Lap> laps,
                                               std::optional<std::size_t> pin, double min_lap_s) {
  // A pin past the end, left from a longer lap list, falls back to the fastest lap. A valid pin is
  // taken even when its lap doesn't count.
  if (pin && *pin < laps.size()) return *pin;
  return fastest_counting_lap(laps, laps.size(), min_lap_s);
}

SectorBests sector_bests(std::span<const Lap> laps, std::span<const std::vector<double>> sectors,
                         double min_lap_s) {
  std::size_t most = 0;
  for (std::size_t i = 0; i < laps.size() && i < sectors.size(); ++i) {
    if (lap_counts(laps[i], laps.size(), min_lap_s)) most = std::max(most, sectors[i].size());
  }
  SectorBests out;
  // A single sector would only repeat the lap time, so it gives no bests.
  if (most < 2) return out;
  out.best = best_sector_times(laps, sectors, most, min_lap_s);
  // One sector left at +inf makes the whole sum +inf.
  out.theoretical_best = std::accumulate(out.best.begin(), out.best.end(), 0.0);
  return out;
}

bool any_lap_has_sectors(std::span<const std::vector<double>> sectors) {
  return std::any_of(sectors.begin(), sectors.end(),
                     [](const std::vector<double>& s) { return s.size() >= 2; });
}

std::vector<std::size_t> lap_display_order(std::span<const Lap> laps, LapOrder order) {
  std::vector<std::size_t> out(laps.size());
  std::iota(out.begin(), out.end(), std::size_t{0});
  if (order == LapOrder::FastestFirst) {
    std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) {
      return lap_duration(laps[a]) < lap_duration(laps[b]);
    });
  } else if (order == LapOrder::SlowestFirst) {
    // Compares with > rather than reversing the fastest-first order, which would also reverse
    // ties: durations 62, 60, 62 give 0, 2, 1.
    std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) {
      return lap_duration(laps[a]) > lap_duration(laps[b]);
    });
  }
  return out;
}

Pace pace_of_tone(std::uint8_t tone) {
  return tone == 1 ? Pace::Faster : tone == 2 ? Pace::Slower : Pace::Even;
}

LapCardState lap_card_state(const LapSummary& summary, const Lap& lap) {
  LapCardState out;
  out.complete = summary.timed;
  out.timed = summary.timed || lap.standing;
  out.fastest = summary.best;
  if (summary.delta) {
    out.delta = DeltaText{*summary.delta, pace_of_tone(summary.delta_tone)};
  } else if (summary.delta_tone == 0) {
    // Only the reference lap itself is given neither a difference nor a tone.
    out.delta = DeltaReferenceLap{};
  } else if (lap.standing) {
    out.delta = DeltaStandingStart{};
  } else if (lap.number < 2) {
    out.delta = DeltaOutLap{};
  } else {
    out.delta = DeltaInLap{};
  }
  return out;
}

std::optional<XRange> shown_range_of(const LoadedSession& loaded, const Comparison& compare,
                                     XRange r) {
  if (!loaded.joined_segments.empty()) {
    const JoinSegment* seg = joined_segment_at(loaded.joined_segments, (r.lo + r.hi) / 2);
    if (!seg) return std::nullopt;
    // Both ends are converted against this one segment; with the full list, an end on a shared
    // boundary could be placed in the neighbouring lap.
    const std::span<const JoinSegment> own(seg, 1);
    const auto lo = session_to_joined_time(r.lo, own);
    const auto hi = session_to_joined_time(r.hi, own);
    if (!lo || !hi) return std::nullopt;
    return XRange{*lo, *hi};
  }
  if (compare.compare_mode) {
    // The inverse of `session_time_of`: the comparison counts from the axis entry's lap
    // start, shifted by its offset.
    if (const ComparedEntry* e = comparison_axis_entry(loaded, compare)) {
      // With a lap starting at 120 s and an offset of 0.5 s, the shift is -119.5, so 130 to 140
      // becomes 10.5 to 20.5.
      const double shift = e->time_offset - loaded.session_laps[*e->lap].start;
      return XRange{r.lo + shift, r.hi + shift};
    }
  }
  return r;
}

}  // namespace vexo
