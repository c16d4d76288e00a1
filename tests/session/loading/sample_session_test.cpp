// The sample session that the run script opens must show laps: its header carries a gate
// that its track crosses, and opening the written file cuts the laps there.
#include "tools/sample_session.h"

#include <gtest/gtest.h>

#include "analysis/laps.h"
#include "app/shell_test_support.h"
#include "data/v3d_writer.h"
#include "session/install/session_install.h"
#include "session/layout/layout_capture.h"
#include "session/layout/layout_file.h"
#include "session/layout/window_requests.h"
#include "session/view/tabs.h"

namespace vexo {
namespace {

// The sample written to a file of the temporary home, as the run script writes it.
std::filesystem::path written_sample(const testing::TempHome& home, const SampleSession& sample) {
  std::filesystem::path path = home.path() / "sample.v3d";
  EXPECT_TRUE(write_v3d_file(path, sample.dataset, sample.laps, {}));
  return path;
}

// Opens the file as the Open command does and waits for it to be installed.
void open_file(AppState& s, const std::filesystem::path& path) {
  open_path(s.opening, s.analysis.aliases, path);
  testing::finish_opening(s);
}

TEST(SampleSession, OpensCutIntoLapsAtItsGate) {
  testing::TempHome home;
  const SampleSession sample = make_sample_session();
  ASSERT_TRUE(sample.laps.gate);
  const TrackPoints track = gps_track_points(sample.dataset, "gps_lat", "gps_lng");
  const std::vector<double> crossings =
      gate_crossing_times(track.times, track.points, *sample.laps.gate);
  ASSERT_GE(crossings.size(), 3u);

  const std::filesystem::path path = written_sample(home, sample);
  AppState s;
  s.view.tabs.push_back(new_panel_tab("Panneau 1"));
  open_file(s, path);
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

// Position channels picked by hand on the map of another logger's file are saved with the
// layout; opening the sample again, which lacks them, keeps that choice stored, but the map
// draws the sample's own pair and the laps are cut on it at the sample's gate as before.
TEST(SampleSession, AMapPairPickedOnAnotherFileLeavesItsTrackAndLaps) {
  testing::TempHome home;
  const SampleSession sample = make_sample_session();
  const std::filesystem::path path = written_sample(home, sample);
  AppState s;
  s.view.tabs.push_back(new_panel_tab("Panneau 1"));
  open_file(s, path);
  ASSERT_TRUE(s.loaded.session) << s.status.error_text.value_or("");
  const std::vector<Lap> laps = s.loaded.session_laps;
  ASSERT_GE(laps.size(), 3u);
  testing::open_live_map(s);
  const std::size_t fixes = s.view.map_state->track_points.size();
  ASSERT_GT(fixes, 0u);
  ASSERT_TRUE(write_layout_file(capture_layout(s), layout_file_path()));

  Dataset other = testing::small_session(100, {"GPS Latitude", "GPS Longitude"}, "other.ld");
  ASSERT_TRUE(install_session(s, std::move(other), std::nullopt));
  ASSERT_TRUE(s.view.map_state);
  {
    // What the settings menu and the title row do with a channel picked by hand.
    GpsMapState& map = *s.view.map_state;
    map.settings.map_lat = "GPS Latitude";
    map.settings.map_lng = "GPS Longitude";
    map.settings.map_gps_manual = true;
    refresh_map_track(map, *s.loaded.session);
    // Latitude i, longitude 2 i: (0, 0) and latitudes beyond 90° are no fix.
    EXPECT_EQ(map.track_points.size(), 90u);
  }
  apply_window_requests(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
  ASSERT_TRUE(write_layout_file(capture_layout(s), layout_file_path()));

  open_file(s, path);
  ASSERT_TRUE(s.loaded.session) << s.status.error_text.value_or("");
  ASSERT_TRUE(s.view.map_state);
  const GpsMapState& map = *s.view.map_state;
  EXPECT_EQ(map.settings.map_lat, "GPS Latitude");
  EXPECT_EQ(map.settings.map_lng, "GPS Longitude");
  EXPECT_TRUE(map.settings.map_gps_manual);
  EXPECT_EQ(map.track_points.size(), fixes);
  EXPECT_EQ(s.loaded.session_laps, laps);
  EXPECT_EQ(s.loaded.sector_times.size(), laps.size());
  // Frames after the open leave the laps as they are.
  apply_window_requests(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
  EXPECT_EQ(s.loaded.session_laps, laps);
  // The choice is saved as it was made.
  const LayoutConfig saved = capture_layout(s);
  ASSERT_FALSE(saved.tabs.empty());
  EXPECT_EQ(saved.tabs.front().map.map_lat, "GPS Latitude");
  EXPECT_EQ(saved.tabs.front().map.map_lng, "GPS Longitude");
  EXPECT_TRUE(saved.tabs.front().map.map_gps_manual);
}

}  // namespace
}  // namespace vexo
