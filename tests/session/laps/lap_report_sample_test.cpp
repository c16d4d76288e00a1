// The lap report's lap and sector table on the generated sample session, checked against an
// independent numpy computation of the lap times, the per-lap minimum, maximum and mean of
// three channels (one on its own 100 Hz time base) and the highlighted lap and sectors.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/laps.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_report_model.h"
#include "plot_model/reports/lap_stats.h"
#include "testing/python_check.h"
#include "testing/temp_dir.h"
#include "tools/sample_session.h"

namespace vexo {
namespace {

// A 30 m line square to the track at its fix nearest to `at` (s).
Seg lrs_split_line(const TrackPoints& track, double at) {
  // Starting at 2 and stopping at three from the end keeps k - 2 and k + 2 inside the track, which
  // needs at least five fixes. Within those limits the loop stops at the first fix not earlier
  // than the wanted time.
  std::size_t k = 2;
  while (k + 3 < track.times.size() && track.times[k] < at) ++k;
  // The heading is taken across four fix intervals, centred on k, rather than from a single step.
  // The two points must differ, or the norm below is zero.
  const auto& p = track.points[k - 2];
  const auto& q = track.points[k + 2];
  // A degree of longitude shrinks with the cosine of the latitude; without this the line would not
  // be square to the track.
  const double metres_lng = 111320.0 * std::cos(p[0] * M_PI / 180.0);
  const double north = (q[0] - p[0]) * 110574.0, east = (q[1] - p[1]) * metres_lng;
  const double norm = std::hypot(north, east);
  // Swapping the components and negating one turns the heading by 90 degrees. Driving due north
  // gives dn = 0 and de = -15, so the line runs from 15 m west to 15 m east of the fix.
  const double dn = east / norm * 15.0, de = -north / norm * 15.0;  // metres, across
  const auto& m = track.points[k];
  return Seg{{m[0] + dn / 110574.0, m[1] + de / metres_lng},
             {m[0] - dn / 110574.0, m[1] - de / metres_lng}};
}

void lrs_write_series(std::ofstream& out, const char* key, std::size_t c,
                      std::span<const double> v) {
  // One line per series: key, index, then the values. Seventeen significant digits let a double be
  // read back exactly, so the check works on the same numbers.
  out << key << ' ' << c;
  for (const double x : v) out << ' ' << fmt::format("{:.17g}", x);
  out << '\n';
}

TEST(LapReportOnTheSampleSession, LapAndSectorTableMatchesNumpy) {
  const SampleSession sample = make_sample_session();
  const Dataset& ds = sample.dataset;
  const std::vector<Lap> laps = compute_laps(ds, sample.laps, "gps_lat", "gps_lng");
  ASSERT_GE(laps.size(), 3u);
  const TrackPoints track = gps_track_points(ds, "gps_lat", "gps_lng");
  // The lines sit at 30% and 70% of the second lap's time; two splits give the three sectors
  // asserted below.
  const std::vector<Seg> splits{
      lrs_split_line(track, laps[1].start + 0.3 * (laps[1].end - laps[1].start)),
      lrs_split_line(track, laps[1].start + 0.7 * (laps[1].end - laps[1].start))};
  const std::vector<std::vector<double>> sectors =
      compute_lap_sectors(ds, laps, splits, "gps_lat", "gps_lng");
  ASSERT_EQ(sectors.size(), laps.size());
  ASSERT_EQ(sectors[1].size(), 3u);

  PlotWindow w = new_plot_window(1, "report", {}, YLayoutSharedAuto{});
  w.kind = PlotKind::LapReport;
  for (const char* name : {"gps_speed_kmh", "rpm", "susp_fl"}) {
    const auto channel = find_channel_exact(ds, name);
    ASSERT_TRUE(channel) << name;
    w.curves.push_back(new_plot_curve(*channel, {200, 40, 40, 255}, ds));
  }
  // The rows' laps, not the list above, index the statistics and the best lap, and the sectors are
  // read with the same index when written out.
  const LapReportRows rows = lap_report_rows(laps, ds.time);
  const LapStatsTable stats = lap_stats_cache(w, ds, rows.laps);
  const std::size_t columns = sector_column_count(sectors);
  EXPECT_EQ(columns, 3u);

  TempDir dir("vexo_lap_report_sample");
  const std::filesystem::path path = dir.path() / "report.txt";
  {
    // The inner block closes the stream at its end, so the whole report is on disk before the
    // Python check opens it.
    std::ofstream out(path);
    for (std::size_t c = 0; c < w.curves.size(); ++c) {
      // Each curve is written with its own times, since one of the channels does not share the
      // session's time base.
      const CurveSeries s = curve_series(w.curves[c], ds);
      lrs_write_series(out, "series", c, s.times);
      lrs_write_series(out, "values", c, s.values);
      for (std::size_t l = 0; l < rows.laps.size(); ++l) {
        const LapCurveStats& r = stats[c][l];
        out << fmt::format("stat {} {} {:.17g} {:.17g} {:.17g} {}\n", c, l, r.min, r.max, r.mean,
                           r.count);
      }
    }
    for (std::size_t l = 0; l < rows.laps.size(); ++l) {
      out << fmt::format("lap {} {:.17g} {:.17g}\n", l, rows.laps[l].start, rows.laps[l].end);
      lrs_write_series(out, "sectors", l, sectors[l]);
    }
    // The sample's in lap is its shortest lap: it must not be the best.
    const double min_lap_s = sample.laps.min_lap_s;
    out << "min_lap " << fmt::format("{:.17g}", min_lap_s) << '\n';
    // The minimum lap time is passed both here and to the best sectors, and is written to the file
    // so that the check can apply the same limit. A missing best is written as -1.
    const auto best = best_lap_index(rows.laps, rows.laps.size(), min_lap_s);
    out << "best_lap " << (best ? static_cast<long>(*best) : -1L) << '\n';
    const auto best_sectors =
        best_sector_per_column(sectors, columns, rows.laps, rows.laps.size(), min_lap_s);
    for (std::size_t s = 0; s < columns; ++s)
      out << "best_sector " << s << ' '
          << (best_sectors[s] ? static_cast<long>(*best_sectors[s]) : -1L) << '\n';
  }
  EXPECT_EQ(testing::run_python_check("lap_report_check.py", path), "ok\n");
}

}  // namespace
}  // namespace vexo
