// The session installation derives the GPS accelerations and slope, unless the session
// already carries a channel of one of their names.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/shell_test_support.h"
#include "session/install/session_install.h"

namespace vexo {
namespace {

// 200 m north at 20 m/s, fixes at 10 Hz.
Dataset gpsinstall_session() {
  // 101 samples give 100 intervals of 0.1 s, so the run lasts 10 s.
  Dataset ds = testing::small_session(101, {"gps_lat", "gps_lng"});
  for (std::size_t i = 0; i < 101; ++i) {
    ds.time[i] = 0.1 * static_cast<double>(i);
    // Each step adds 2 m, turned into degrees at 111320 m per degree of latitude; the last fix is
    // 200 / 111320, about 0.0018 degrees, north of the first. The constant longitude keeps the
    // track straight.
    ds.channels[0].values[i] = 45.0 + 2.0 * static_cast<double>(i) / 111320.0;
    ds.channels[1].values[i] = 7.0;
  }
  return ds;
}

TEST(GpsAccelInstall, StoredUnlessTheSessionHasOneOfTheNames) {
  testing::TempHome home;
  {
    AppState s;
    install_session(s, gpsinstall_session(), std::nullopt);
    for (const char* name : {"gps_a_long", "gps_a_lat", "gps_slope"}) {
      const auto index = find_channel_exact(*s.loaded.session, name);
      ASSERT_TRUE(index) << name;
      const Channel& ch = s.loaded.session->channels[*index];
      // The derived channels carry a time base of their own, so their length is checked against
      // that one and not against the session's.
      ASSERT_TRUE(ch.time);
      EXPECT_EQ(ch.values.size(), ch.time->size());
      EXPECT_EQ(ch.values.size(), 101u);
    }
    const Channel& a_long =
        s.loaded.session->channels[*find_channel_exact(*s.loaded.session, "gps_a_long")];
    EXPECT_NEAR(a_long.values[50], 0.0, 1e-6);  // a steady straight
  }
  // One recorded channel of the three is enough to hold back the whole set. With gps_a_lat
  // present, gps_a_long and gps_slope must stay absent too.
  for (const char* present : {"gps_a_long", "gps_a_lat", "gps_slope"}) {
    SCOPED_TRACE(present);
    Dataset ds = gpsinstall_session();
    ds.channels.push_back(Channel{.name = present, .values = Samples(101, 1.0)});
    AppState s;
    install_session(s, std::move(ds), std::nullopt);
    for (const char* name : {"gps_a_long", "gps_a_lat", "gps_slope"}) {
      // True on both sides for the channel put there by the test, false on both sides for the
      // other two.
      EXPECT_EQ(find_channel_exact(*s.loaded.session, name).has_value(),
                std::string(name) == present)
          << name;
    }
  }
}

}  // namespace
}  // namespace vexo
