/*
 * Builds the corner overlay from one reference lap and the laps compared with it. Corners are
 * detected once, on the first lap's path and speeds, and their distances are then measured on the
 * path of each lap. For drawing, a corner's distances become times on the reference path, and
 * those times become positions on the reference's fixes.
 */
#include "analysis/map_corners.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/dist.h"
#include "analysis/laps.h"

namespace vexo {
namespace {

// The session's fixes as two columns, for reading a latitude and a longitude at any time.
struct FixColumns {
  std::span<const double> times;
  std::vector<double> lat;
  std::vector<double> lon;

  // Cuts both columns to the shorter list, so an index into times is also valid in track.points.
  // The times are a view, so their storage must outlive this object.
  explicit FixColumns(const TrackPoints& track) : times(track.times) {
    const std::size_t n = std::min(track.times.size(), track.points.size());
    times = times.first(n);
    lat.reserve(n);
    lon.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      lat.push_back(track.points[i][0]);
      lon.push_back(track.points[i][1]);
    }
  }

  std::array<double, 2> at(double t) const {
    return {interpolate_sorted(times, lat, t), interpolate_sorted(times, lon, t)};
  }
};

// Joins the interpolated entry, the fixes between and the interpolated exit, so the line ends at
// the corner's bounds and not at the nearest fix. With fixes at 10, 11, 12 and 13 s and a corner
// from 10.5 to 12.5 s, it holds the positions at 10.5, 11, 12 and 12.5 s.
std::vector<std::array<double, 2>> corner_polyline(const FixColumns& fixes,
                                                   const TrackPoints& track, double t_entry,
                                                   double t_exit) {
  std::vector<std::array<double, 2>> line;
  if (fixes.times.empty()) return line;
  line.push_back(fixes.at(t_entry));
  const auto first = std::lower_bound(fixes.times.begin(), fixes.times.end(), t_entry);
  const auto last = std::upper_bound(fixes.times.begin(), fixes.times.end(), t_exit);
  // Compared with < because an exit before the entry can put first past last; then no fix is
  // added.
  for (auto it = first; it < last; ++it) {
    line.push_back(track.points[static_cast<std::size_t>(it - fixes.times.begin())]);
  }
  line.push_back(fixes.at(t_exit));
  return line;
}

}  // namespace

std::vector<CornerWithSpeeds> map_corners_with_speeds(std::span<const LabelledLap> laps,
                                               std::string_view lat_name, std::string_view lng_name,
                                               const CornerConfig& config) {
  if (laps.empty() || laps.front().dataset == nullptr) return {};
  const LabelledLap& reference = laps.front();
  const TrackPoints track = gps_track_points(*reference.dataset, lat_name, lng_name);
  std::optional<LapPath> reference_path =
      lap_path_from_track(track, reference.start, reference.end);
  if (!reference_path) return {};

  // Kept parallel to laps, with an empty entry for a lap without a dataset, so one index serves
  // laps, speeds and paths.
  std::vector<std::optional<SpeedSeries>> speeds;
  speeds.reserve(laps.size());
  for (const LabelledLap& lap : laps) {
    speeds.push_back(lap.dataset ? speed_series_kmh(*lap.dataset) : std::nullopt);
  }
  const std::vector<Corner> corners = detect_corners(*reference_path, speeds.front(), config);
  if (corners.empty()) return {};

  std::vector<std::optional<LapPath>> paths;
  paths.reserve(laps.size());
  // Moved only after corner detection has read it; from here the reference path is reached through
  // paths.front().
  paths.push_back(std::move(reference_path));
  for (std::size_t i = 1; i < laps.size(); ++i) {
    const LabelledLap& lap = laps[i];
    paths.push_back(lap.dataset
                        ? build_lap_path(*lap.dataset, lap.start, lap.end, lat_name, lng_name)
                        : std::nullopt);
  }

  const LapPath& ref = *paths.front();
  const FixColumns fixes(track);
  std::vector<CornerWithSpeeds> out;
  out.reserve(corners.size());
  for (const Corner& corner : corners) {
    CornerWithSpeeds mc;
    mc.corner = corner;
    const double t_entry = interpolate_sorted(ref.s, ref.t, corner.entry);
    const double t_apex = interpolate_sorted(ref.s, ref.t, corner.apex);
    const double t_exit = interpolate_sorted(ref.s, ref.t, corner.exit);
    mc.polyline = corner_polyline(fixes, track, t_entry, t_exit);
    if (!fixes.times.empty()) {
      const auto apex = fixes.at(t_apex);
      mc.apex_lat = apex[0];
      mc.apex_lon = apex[1];
    }
    mc.laps.reserve(laps.size());
    for (std::size_t i = 0; i < laps.size(); ++i) {
      LapCornerSpeed entry{laps[i].label};
      // A lap without a path keeps its NaNs but is still added, which holds the order of laps.
      if (paths[i]) {
        const CornerMetrics m = corner_metrics(*paths[i], speeds[i], corner);
        entry.v_min_kmh = m.v_min_kmh;
        entry.duration_s = m.duration_s;
      }
      mc.laps.push_back(std::move(entry));
    }
    out.push_back(std::move(mc));
  }
  return out;
}

}  // namespace vexo
