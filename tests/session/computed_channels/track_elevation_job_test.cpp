// The track's altitude as a session job, end to end against the local stand-in of the
// elevation services: a camera session whose positions have their own times gets its
// altitude on those times; a refusal keeps the earlier altitude; a session closed mid-job
// gets nothing.
#include "session/computed_channels/track_elevation_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

#include "analysis/virtual_channels.h"
#include "app/shell_test_support.h"
#include "base/background_job.h"
#include "data/video_telemetry.h"
#include "map_model/elevation_test_server.h"
#include "session/video/camera_files_support.h"
#include "session/view/tabs.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

class TrackElevationJob : public testing::ElevationServerSuite {
 protected:
  // Polls as the frame does until the job is over; the channel step stores what came.
  void finish(AppState& s) {
    for (int i = 0; i < 2000 && poll_elevation_result(s.loaded, s.status, s.jobs.elevation); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(s.jobs.elevation.receiver);
    testing::apply_channel_step(s);
  }
};

const Channel& named(const Dataset& ds, const char* name) {
  return ds.channels[*find_channel_exact(ds, name)];
}

TEST_F(TrackElevationJob, ACameraSessionGetsItsAltitudeOnTheGpsTimes) {
  const ScopedLang french(Lang::Fr);
  const auto imported =
      import_video_telemetry(testing::write_clocked_gopro(process_temp_dir().path()));
  ASSERT_TRUE(imported) << imported.error();
  AppState s;
  s.loaded.session = imported->dataset;
  const Dataset& ds = *s.loaded.session;
  const Channel& lat = named(ds, "gps_lat");
  ASSERT_TRUE(lat.time.has_value());  // the GPS has its own clock here
  ASSERT_NE(lat.values.size(), ds.time.size());

  start_elevation_fetch(s.loaded, service("plane"), ElevationSource::Srtm30m, s.status,
                        s.jobs.elevation);
  ASSERT_TRUE(s.jobs.elevation.receiver);
  finish(s);
  ASSERT_FALSE(s.status.error_text) << *s.status.error_text;
  const Channel& alt = named(*s.loaded.session, "altitude");
  const Channel& lat_now = named(*s.loaded.session, "gps_lat");
  const Channel& lon = named(*s.loaded.session, "gps_lng");
  const Channel& valid = named(*s.loaded.session, "gps_valid");
  EXPECT_TRUE(alt.time.shares_storage_with(lat_now.time));
  ASSERT_EQ(alt.values.size(), lat_now.values.size());
  EXPECT_EQ(s.jobs.elevation.values.size(), alt.values.size());
  EXPECT_TRUE(s.jobs.elevation.time.shares_storage_with(lat_now.time));
  const double tolerance = (40.0 + 15.0) * elevation_cell_step(ElevationSource::Srtm30m);
  std::size_t with_height = 0;
  for (std::size_t k = 0; k < alt.values.size(); ++k) {
    const bool fix = valid.values[k] != 0.0 && std::isfinite(lat_now.values[k]) &&
                     !(lat_now.values[k] == 0.0 && lon.values[k] == 0.0);
    if (!fix) {
      EXPECT_TRUE(std::isnan(alt.values[k])) << k;
      continue;
    }
    ++with_height;
    ASSERT_NEAR(alt.values[k], testing::plane_height(lat_now.values[k], lon.values[k]), tolerance)
        << k;
  }
  EXPECT_GT(with_height, alt.values.size() / 2);

  // A refusal afterwards keeps the altitude and says why in the status line.
  const std::vector<double> kept = s.jobs.elevation.values;
  start_elevation_fetch(s.loaded, service("http404"), ElevationSource::OpenMeteo, s.status,
                        s.jobs.elevation);
  finish(s);
  ASSERT_TRUE(s.status.error_text);
  EXPECT_EQ(*s.status.error_text,
            "Altitude : API élévation : HTTP 404 (limite de débit ? réessayez plus tard)");
  // NaN never equals itself: compare the bytes.
  ASSERT_EQ(s.jobs.elevation.values.size(), kept.size());
  EXPECT_EQ(std::memcmp(s.jobs.elevation.values.data(), kept.data(), kept.size() * sizeof(double)),
            0);
  EXPECT_TRUE(find_channel_exact(*s.loaded.session, "altitude").has_value());
}

TEST_F(TrackElevationJob, ClosingTheSessionMidJobInstallsNothing) {
  AppState s;
  Dataset ds;
  Channel lat{.name = "gps_lat"};
  Channel lon{.name = "gps_lng"};
  for (int k = 0; k < 10; ++k) {
    ds.time.push_back(k);
    lat.values.push_back(45.0 + 0.01 * k);
    lon.values.push_back(6.0);
  }
  ds.channels = {lat, lon};
  s.loaded.session = ds;
  // The real clock: the job sits in a retry wait of seconds when the session closes.
  ElevationService waiting = service("http503");
  waiting.sleep = nullptr;
  start_elevation_fetch(s.loaded, waiting, ElevationSource::OpenMeteo, s.status, s.jobs.elevation);
  ASSERT_TRUE(s.jobs.elevation.receiver);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  s.jobs = SessionJobs{};
  s.loaded.session.reset();
  EXPECT_TRUE(s.jobs.elevation.values.empty());
  EXPECT_FALSE(poll_elevation_result(s.loaded, s.status, s.jobs.elevation));
  EXPECT_FALSE(s.status.error_text);
}

TEST_F(TrackElevationJob, NoPositionPairIsSaid) {
  const ScopedLang french(Lang::Fr);
  AppState s;
  Dataset ds;
  ds.time = {0.0, 1.0};
  s.loaded.session = ds;
  start_elevation_fetch(s.loaded, service("plane"), ElevationSource::OpenMeteo, s.status,
                        s.jobs.elevation);
  EXPECT_FALSE(s.jobs.elevation.receiver);
  EXPECT_EQ(s.status.error_text, "Canaux gps_lat / gps_lng absents.");
}

// A second run's altitude reaches the curves that already show "altitude", in every tab,
// and the formula channels that read it.
TEST(TrackElevationResult, ANewAltitudeReachesTheCurvesAlreadyShowingIt) {
  AppState s;
  s.loaded.session = testing::small_session(4, {"gps_lat", "gps_lng"});
  Dataset& ds = *s.loaded.session;
  set_computed_channel(ds, "altitude", Samples{100.0, 101.0, 102.0, 103.0}, std::nullopt, "");
  Channel twice;
  twice.name = "twice";
  twice.formula = "altitude * 2";
  twice.is_virtual = true;
  ds.channels.push_back(std::move(twice));
  recompute_virtual_channels(ds);
  s.view.windows.push_back(testing::window_of_channels(ds, {2, 3}));
  s.view.tabs.push_back(new_panel_tab("live"));
  PanelTab parked = new_panel_tab("parked");
  parked.windows.push_back(testing::window_of_channels(ds, {2}));
  s.view.tabs.push_back(std::move(parked));
  ASSERT_EQ(s.view.windows[0].curves[0].full_max, 103.0);

  s.jobs.elevation.receiver =
      start_job<ElevationResult>([](std::stop_token) -> Result<ElevationResult> {
        return ElevationResult{{200.0, 210.0, 220.0, 230.0}, {}};
      });
  for (int i = 0; i < 2000 && poll_elevation_result(s.loaded, s.status, s.jobs.elevation); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(s.jobs.elevation.receiver);
  testing::apply_channel_step(s);

  EXPECT_EQ(ds.channels[2].values.back(), 230.0);
  EXPECT_EQ(ds.channels[3].values.back(), 460.0);
  EXPECT_EQ(s.view.windows[0].curves[0].full_max, 230.0);
  EXPECT_EQ(s.view.windows[0].curves[1].full_max, 460.0);
  EXPECT_EQ(s.view.tabs[1].windows[0].curves[0].full_max, 230.0);
}

TEST(TrackElevationInput, ValidityAndLongitudeOnTheLatitudeTimes) {
  Dataset ds;
  ds.time = {0, 1, 2, 3};
  Channel lat{
      .name = "gps_lat", .values = {45.0, 45.1, 45.2}, .time = SharedTime{10.0, 11.0, 12.0}};
  Channel lon{.name = "gps_lng", .values = {6.0, 6.1, 6.2}, .time = lat.time};
  // On the session's clock: the value in force at 10, 11 and 12 s.
  Channel valid{.name = "gps_valid",
                .values = {1.0, 0.0, NAN, 1.0},
                .time = SharedTime{9.5, 10.5, 11.5, 30.0}};
  ds.channels = {lat, lon, valid};
  const auto in = track_elevation_input(ds, ElevationSource::OpenMeteo);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->times, (std::vector<double>{10.0, 11.0, 12.0}));
  EXPECT_EQ(in->lons, (std::vector<double>{6.0, 6.1, 6.2}));
  EXPECT_EQ(in->valid, (std::vector<std::uint8_t>{1, 0, 1}));  // NaN counts as valid
}

}  // namespace
}  // namespace vexo
