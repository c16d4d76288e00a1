// The sample session that the run script opens must show laps: its header carries a gate
// that its track crosses, and opening the written file cuts the laps there.
#include "tools/sample_session.h"

#include <gtest/gtest.h>

#include "analysis/laps.h"
#include "app/shell_test_support.h"
#include "data/v3d_writer.h"
#include "session/layout/tabs.h"
#include "session/loading/session_install.h"

namespace vexo {
namespace {

TEST(SampleSession, OpensCutIntoLapsAtItsGate) {
  testing::TempHome home;
  const SampleSession sample = make_sample_session();
  ASSERT_TRUE(sample.laps.gate);
  const TrackPoints track = gps_track_points(sample.dataset, "gps_lat", "gps_lng");
  const std::vector<double> crossings =
      gate_crossing_times(track.times, track.points, *sample.laps.gate);
  ASSERT_GE(crossings.size(), 3u);

  const std::filesystem::path path = home.path() / "sample.v3d";
  ASSERT_TRUE(write_v3d_file(path, sample.dataset, sample.laps, {}));
  AppState s;
  s.view.tabs.push_back(new_panel_tab("Panneau 1"));
  open_path(s.opening, s.analysis.aliases, path);
  testing::finish_opening(s);
  ASSERT_TRUE(s.loaded.session) << s.status.error_text.value_or("");
  ASSERT_TRUE(s.analysis.lap_config.gate);
  const std::vector<Lap>& laps = s.loaded.session_laps;
  ASSERT_GE(laps.size(), 3u);
  EXPECT_EQ(laps.front().start, s.loaded.session->time.front());
  EXPECT_EQ(laps.back().end, s.loaded.session->time.back());
  // The flying laps between two passes of the line last about the same.
  for (std::size_t i = 2; i + 1 < laps.size(); ++i) {
    EXPECT_NEAR(laps[i].end - laps[i].start, laps[1].end - laps[1].start,
                0.05 * (laps[1].end - laps[1].start))
        << i;
  }
  EXPECT_EQ(s.loaded.sector_times.size(), laps.size());
  EXPECT_EQ(s.loaded.lap_speeds.size(), laps.size());
}

}  // namespace
}  // namespace vexo
