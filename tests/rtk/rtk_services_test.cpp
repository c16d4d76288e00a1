#include "rtk/rtk_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

#include "testing/scoped_env_var.h"
#include "testing/temp_dir.h"

namespace vexo::rtk {
namespace {

TEST(RtkServicesTest, TheProgramsOwnCacheClockAndSleeper) {
  const TempDir home("vexo_rtk_home");
  const testing::ScopedEnvVar no_profile("USERPROFILE", nullptr);
  const testing::ScopedEnvVar at_home("HOME", home.path().c_str());
  std::stop_source stop;
  const RtkServices services = default_rtk_services({}, stop.get_token());
  EXPECT_EQ(services.cache_dir, home.path() / ".vexo3d_rinex_cache");
  EXPECT_TRUE(services.http);
  EXPECT_GT(services.now(), 1.7e9);  // seconds since 1970, after 2023

  // An hour's wait ends as soon as the stop is asked for (a broken sleeper hangs the test).
  std::jthread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.request_stop();
  });
  services.sleep(std::chrono::hours(1), services.stop);
  EXPECT_TRUE(services.stop.stop_requested());
}

}  // namespace
}  // namespace vexo::rtk
