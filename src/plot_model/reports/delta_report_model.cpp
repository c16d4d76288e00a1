/*
 * Times the laps of a report over the same stretches of track and expresses the differences from
 * one reference lap. delta_report_cache builds a key from the laps, settings and session
 * fingerprints, and calls delta_report_table only when the stored key differs. The table depends
 * on its order of work: windows, tracks and paths first, then the reference, then the cuts on the
 * reference's path, and last the times at those cuts for each lap that has a path. The text
 * functions format single numbers and do not touch the cache.
 */
#include "plot_model/reports/delta_report_model.h"

#include <fmt/format.h>

#include <algorithm>

#include "analysis/corners.h"
#include "analysis/delta_segments.h"
#include "analysis/dist.h"
#include "analysis/laps.h"
#include "base/numbers.h"
#include "i18n/i18n.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {
namespace {

double path_length(const LapPath& path) {
  return path.s.empty() ? 0.0 : path.s.back();
}

}  // namespace

DeltaReportTable delta_report_table(std::span<const ReportLap> laps,
                                    std::span<const Dataset* const> sessions,
                                    std::string_view lat_name, std::string_view lng_name,
                                    const DeltaCutting& cutting) {
  DeltaReportTable out;
  const std::size_t n = std::min(laps.size(), sessions.size());
  // Each lap read on its own window of its session: the track, the path and, for the
  // reference, the split crossings and the speed.
  std::vector<Dataset> windows(n);
  std::vector<TrackPoints> tracks(n);
  std::vector<std::optional<LapPath>> paths(n);
  for (std::size_t k = 0; k < n; ++k) {
    // A lap without a session keeps its empty slot, so index k means the same lap in each vector.
    if (!sessions[k]) continue;
    windows[k] = report_lap_window(*sessions[k], laps[k].start, laps[k].end, lat_name, lng_name);
    tracks[k] = gps_track_points(windows[k], lat_name, lng_name);
    paths[k] = lap_path_to_lap_ends(tracks[k], laps[k].start, laps[k].end);
    // The first lap with a path becomes the reference, which need not be lap 0: if only laps 1 and
    // 2 have paths, it is lap 1.
    if (paths[k] && !out.reference) out.reference = k;
  }
  if (!out.reference) return out;
  const std::size_t r = *out.reference;
  const LapPath& ref_path = *paths[r];
  const double length = path_length(ref_path);

  std::vector<Corner> corners;
  std::vector<double> splits;
  if (cutting.mode == SegMode::Corners) {
    corners = detect_corners(ref_path, speed_series_kmh(windows[r]), cutting.corner_cfg);
  } else if (cutting.mode == SegMode::Sectors && !cutting.splits.empty()) {
    splits =
        split_crossing_distances(tracks[r], ref_path, laps[r].start, laps[r].end, cutting.splits);
    // Puts the cuts in path order, whatever order the crossings were returned in.
    std::sort(splits.begin(), splits.end());
  }
  const std::vector<DeltaSegment> segments =
      delta_report_segments(length, corners, splits, cutting.mode, cutting.step_m);
  // The reference stays set here although there are no rows.
  if (segments.empty()) return out;

  std::vector<std::vector<double>> elapsed(n);
  for (std::size_t k = 0; k < n; ++k) {
    // One entry more than there are segments: segment i runs from entry i to entry i + 1. A lap
    // without a path keeps an empty list.
    if (paths[k]) elapsed[k] = segment_end_times(*paths[k], segments);
  }
  const std::vector<double>& ref = elapsed[r];
  // The elapsed times count from the start of the path; adding t0 turns them back into session
  // time.
  const double t0 = interpolate_sorted(ref_path.s, ref_path.t, 0.0);

  out.rows.reserve(segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    DeltaRow row;
    row.label = segments[i].label;
    row.reference_time = ref[i + 1] - ref[i];
    row.time_range = std::pair{ref[i] + t0, ref[i + 1] + t0};
    for (std::size_t k = 0; k < n; ++k) {
      // The reference has no entry, so laps after it sit one place lower: with r = 0, deltas[0] is
      // lap 1.
      if (k == r) continue;
      SegmentDelta d;
      if (!elapsed[k].empty()) {
        const std::vector<double>& e = elapsed[k];
        // With bounds at 0, 30, 62 s for the reference and 0, 30.5, 62.2 s for another lap, the
        // segment deltas are +0.5 and -0.3 and the cumulative ones +0.5 and +0.2.
        d.segment_delta = (e[i + 1] - e[i]) - row.reference_time;
        d.cumulative_delta = e[i + 1] - ref[i + 1];
      }
      // Pushed even when the lap has no path, as NaN, so that later laps keep their positions.
      row.deltas.push_back(d);
    }
    // One NaN would turn the whole sum into NaN.
    if (std::isfinite(row.reference_time)) out.total += row.reference_time;
    out.rows.push_back(std::move(row));
  }
  return out;
}

const DeltaReportCache& delta_report_cache(PlotWindow& window, const FrameContext& ctx,
                                           std::span<const ReportLap> laps,
                                           const Dataset& session) {
  ReportSources sources = report_sources(laps.size(), session, ctx.compared);
  // The braces fill DeltaReportKey by position, so this order must follow its fields. A setting
  // that newly affects the rows has to join the key, or old rows would be kept.
  DeltaReportKey key{
      {laps.begin(), laps.end()},       {ctx.split_lines.begin(), ctx.split_lines.end()},
      seg_step_m(window.settings.time), corner_config(window.settings.time),
      seg_mode(window.settings.time),   std::move(sources.fingerprints)};
  std::optional<DeltaReportCache>& cache = window.view_caches.delta_report;
  if (cache && cache->key == key) return *cache;
  DeltaReportTable table =
      delta_report_table(laps, sources.sessions, sources.lat, sources.lng,
                         {seg_mode(window.settings.time), seg_step_m(window.settings.time),
                          corner_config(window.settings.time), ctx.split_lines});
  cache = DeltaReportCache{std::move(key), std::move(table.rows), table.total, table.reference};
  // The reference returned refers to the window's cache and its contents change at the next
  // rebuild.
  return *cache;
}

DeltaCellText delta_cell_text(double seconds) {
  if (!std::isfinite(seconds)) return {"\u2014", DeltaTone::Neutral};
  DeltaCellText out{signed_millis_text(seconds), DeltaTone::Neutral};
  // The tone follows the unrounded value: 0.0008 s reads as +0.001 but stays neutral.
  if (seconds > 0.001) out.tone = DeltaTone::Loss;
  if (seconds < -0.001) out.tone = DeltaTone::Gain;
  return out;
}

std::string delta_seconds_text(double seconds) {
  if (!std::isfinite(seconds)) return "\u2014";
  return localize_numbers(fmt::format("{:.3f}", seconds));
}

}  // namespace vexo
