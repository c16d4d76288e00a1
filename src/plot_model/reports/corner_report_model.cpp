/*
 * Compares laps corner by corner and prepares the table that shows it. corner_report_rows builds a
 * path and speed for each lap, detects the corners on the first lap with a path, then measures the
 * laps long enough to contain each corner. corner_report_cache keeps those rows in the window
 * until the laps, settings or source fingerprints change. The column functions choose and fit
 * widths for the space available, and corner_cell turns one row and column into text and a tone.
 * Values that are not finite are painted as a dash.
 */
#include "plot_model/reports/corner_report_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/laps.h"
#include "i18n/i18n.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {
namespace {

constexpr std::string_view kDash = "\u2014";

std::string number_text(double v, int decimals) {
  if (!std::isfinite(v)) return std::string(kDash);
  return localize_numbers(fmt::format("{:.{}f}", v, decimals));
}

std::string optional_text(const std::optional<double>& v) {
  return v ? number_text(*v, 0) : std::string(kDash);
}

}  // namespace

std::vector<CornerRow> corner_report_rows(std::span<const ReportLap> laps,
                                          std::span<const Dataset* const> sessions,
                                          std::string_view lat_name, std::string_view lng_name,
                                          const CornerConfig& config) {
  // Each lap read on its own window of its session: its path and its speed.
  struct LapInput {
    std::optional<LapPath> path;
    std::optional<SpeedSeries> speed;
  };
  // Laps and sessions are paired by index; whatever the longer list has beyond the shorter is
  // ignored.
  const std::size_t n = std::min(laps.size(), sessions.size());
  std::vector<LapInput> inputs(n);
  std::optional<std::size_t> reference;
  for (std::size_t k = 0; k < n; ++k) {
    // The input stays empty but keeps its place, so index k still matches laps[k] below.
    if (!sessions[k]) continue;
    const Dataset window =
        report_lap_window(*sessions[k], laps[k].start, laps[k].end, lat_name, lng_name);
    inputs[k].path = lap_path_from_track(gps_track_points(window, lat_name, lng_name),
                                         laps[k].start, laps[k].end);
    // A lap without a path gets no speed, cannot be the reference and yields no rows.
    if (!inputs[k].path) continue;
    inputs[k].speed = speed_series_kmh(window);
    if (!reference) reference = k;
  }
  std::vector<CornerRow> rows;
  if (!reference) return rows;
  const LapInput& ref = inputs[*reference];
  // Corners come from the reference lap alone. The other laps are measured between the same path
  // distances, which is what makes their rows comparable.
  const std::vector<Corner> corners = detect_corners(*ref.path, ref.speed, config);
  for (const Corner& corner : corners) {
    double reference_time = 0.0;
    bool first = true;
    for (std::size_t k = 0; k < n; ++k) {
      const LapInput& in = inputs[k];
      if (!in.path) continue;
      const double length = in.path->s.empty() ? 0.0 : in.path->s.back();
      // A lap whose path stops before the corner's exit gets no row: one of 2950 m is skipped for
      // an exit at 3000 m. The negated test rejects NaN as well.
      if (!(length >= corner.exit)) continue;
      CornerRow row;
      row.metrics = corner_metrics(*in.path, in.speed, corner);
      row.not_reference = !first;
      // The first lap with a row for this corner sets the baseline. Durations of 5.200 s and then
      // 5.350 s give deltas of 0 and +0.150.
      if (first) reference_time = row.metrics.duration_s;
      row.delta = first ? 0.0 : row.metrics.duration_s - reference_time;
      row.lap_label = laps[k].label;
      row.corner = corner;
      row.lap_colour = laps[k].colour;
      // Looks at the last row pushed, so it has to be set before this row is added, and rows must
      // stay grouped by corner.
      row.starts_group = rows.empty() || rows.back().corner.number != corner.number;
      rows.push_back(std::move(row));
      first = false;
    }
  }
  return rows;
}

const CornerReportCache& corner_report_cache(PlotWindow& window, const FrameContext& ctx,
                                             std::span<const ReportLap> laps,
                                             const Dataset& session) {
  // Sources are gathered on each call because their fingerprints are part of the key. Only the
  // fingerprints are moved out; the sessions and channel names are still needed for a rebuild.
  ReportSources sources = report_sources(laps.size(), session, ctx.compared);
  CornerReportKey key{{laps.begin(), laps.end()},
                      corner_config(window.settings.time),
                      std::move(sources.fingerprints)};
  std::optional<CornerReportCache>& cache = window.view_caches.corner_report;
  // The returned reference points into the window's cache and holds until that cache is replaced
  // or reset.
  if (cache && cache->key == key) return *cache;
  std::vector<CornerRow> rows = corner_report_rows(laps, sources.sessions, sources.lat, sources.lng,
                                                   corner_config(window.settings.time));
  cache = CornerReportCache{std::move(key), std::move(rows)};
  return *cache;
}

std::vector<CornerColumnInfo> corner_columns(bool comparing) {
  std::vector<CornerColumnInfo> out;
  for (const CornerColumnInfo& c : kCornerColumns) {
    if (comparing || !c.comparison_only) out.push_back(c);
  }
  return out;
}

std::vector<CornerColumnInfo> fitted_corner_columns(bool comparing, float available) {
  std::vector<CornerColumnInfo> shown = corner_columns(comparing);
  // Without a usable width the columns keep their table widths.
  if (available <= 0.0f) return shown;
  const auto total = [&shown] {
    float w = 0.0f;
    for (const CornerColumnInfo& c : shown) w += c.width;
    return w;
  };
  // Read from the table rather than from the shown list, whose lap width fit_lap overwrites. The
  // table must contain the lap column, as the result of the search is not checked.
  const float lap_width =
      std::ranges::find(kCornerColumns, CornerColumn::Lap, &CornerColumnInfo::column)->width;
  // The lap column takes what the others leave, between its least and its own width.
  const auto fit_lap = [&] {
    const auto it = std::ranges::find(shown, CornerColumn::Lap, &CornerColumnInfo::column);
    if (it == shown.end()) return;
    // The current lap width is taken out of the total first, so repeated fits don't build on each
    // other. With 500 available and 420 used by the others, the lap column is offered 80. The
    // clamp requires the minimum width not to exceed the table's.
    const float others = total() - it->width;
    it->width = std::clamp(available - others, kCornerLapMinWidth, lap_width);
  };
  fit_lap();
  const int last_rank =
      std::ranges::max(kCornerColumns, {}, &CornerColumnInfo::drop_rank).drop_rank;
  // Columns go in rising rank, one per rank, until the rest fits; those ranked below 1 are never
  // dropped. Ranks absent from the list, such as comparison columns when not comparing, are passed
  // over. The lap column is refitted after each removal, since it may grow into the freed space.
  for (int rank = 1; rank <= last_rank && total() > available; ++rank) {
    const auto next = std::ranges::find(shown, rank, &CornerColumnInfo::drop_rank);
    if (next == shown.end()) continue;
    shown.erase(next);
    fit_lap();
  }
  // Last resort when dropping was not enough: a total of 400 in 300 scales each width by 0.75,
  // which can take the lap column under its minimum.
  const float scale = available / total();
  if (scale < 1.0f) {
    for (CornerColumnInfo& c : shown) c.width *= scale;
  }
  return shown;
}

CornerCell corner_cell(const CornerRow& row, CornerColumn column, bool comparing) {
  const CornerMetrics& m = row.metrics;
  switch (column) {
    case CornerColumn::Corner:
      // When comparing, only the first row of a corner's group carries the tag; the rows below
      // stay blank.
      return {comparing && !row.starts_group ? std::string() : corner_tag(row.corner),
              CornerTone::Highlight};
    case CornerColumn::Lap:
      return {row.lap_label, CornerTone::Lap};
    case CornerColumn::Entry:
      return {number_text(row.corner.entry, 0), CornerTone::Text};
    case CornerColumn::SpeedEntry:
      return {number_text(m.v_entry_kmh, 1), CornerTone::Text};
    case CornerColumn::SpeedApex:
      return {number_text(m.v_min_kmh, 1), CornerTone::Lap};
    case CornerColumn::SpeedExit:
      return {number_text(m.v_exit_kmh, 1), CornerTone::Text};
    case CornerColumn::Brake:
      return {optional_text(m.brake_before_entry_m), CornerTone::Text};
    case CornerColumn::BrakeLength:
      return {optional_text(m.brake_length_m), CornerTone::Text};
    case CornerColumn::LateralG:
      return {number_text(m.lat_g, 2), CornerTone::Text};
    case CornerColumn::Time:
      return {number_text(m.duration_s, 3), CornerTone::Text};
    case CornerColumn::Delta:
      // Decided by the flag rather than by a zero delta, because another lap can tie with the
      // baseline.
      if (!row.not_reference) return {"réf", CornerTone::Text};
      // Tested before the sign: NaN > 0 is false, so a missing delta would otherwise take the gain
      // tone. An exact tie does take it.
      if (!std::isfinite(row.delta)) return {std::string(kDash), CornerTone::Text};
      return {signed_millis_text(row.delta), row.delta > 0.0 ? CornerTone::Loss : CornerTone::Gain};
  }
  return {};
}

std::string corner_tag(const Corner& corner) {
  // G stands for left and D for right in either language: corner 3 to the left reads "T3 G".
  return fmt::format("T{} {}", corner.number, corner.left ? "G" : "D");
}

std::string corner_hover_text(const Corner& corner) {
  // Formats plainly, unlike number_text, because the finished text is localized as a whole at the
  // end.
  const auto whole = [](double v) {
    return std::isfinite(v) ? fmt::format("{:.0f}", v) : std::string(kDash);
  };
  std::string text = corner_tag(corner);
  text += " \u2014 ";
  text += corner.left ? translate("gauche", "left") : translate("droite", "right");
  text += " \u00b7 ";
  text += translate("rayon", "radius");
  text += " " + whole(corner.radius) + " m \u00b7 " + whole(corner.angle_deg) + "\u00b0 \u00b7 ";
  text += translate("longueur", "length");
  // The length is a distance along the path: entry 1200 and exit 1345 give 145 m.
  text += " " + whole(corner.exit - corner.entry) + " m\n";
  text +=
      translate("Clic : zoomer les courbes sur ce virage", "Click: zoom the plots on this corner");
  return localize_numbers(std::move(text));
}

int corner_count(std::span<const CornerRow> rows) {
  // Takes the highest corner number instead of counting rows, as a corner has one row per measured
  // lap: rows for corners 1, 1, 2, 2 give 2. No rows give 0.
  int most = 0;
  for (const CornerRow& r : rows) most = std::max(most, r.corner.number);
  return most;
}

}  // namespace vexo
