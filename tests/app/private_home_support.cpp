// Every application test process runs with a home folder of its own: the program writes its
// preferences, its automatic layout and the map key there at the end of frames, and reads
// them when a session is installed. Without this, tests would write into the user's real
// home and, run side by side by ctest, read each other's layouts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "base/thread_retirement.h"
#include "testing/temp_dir.h"

namespace vexo::testing {
namespace {

class PrivateHome : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<TempDir>("vexo_test_home");
    setenv("HOME", dir_->path().c_str(), 1);
    unsetenv("USERPROFILE");
    unsetenv("XDG_CONFIG_HOME");
    // The live map fetches its tiles from the public servers of the preferences' defaults.
    // Tests need no network: a proxy on a closed local port ends every fetch to another
    // host at once, before any name is looked up, while the client talks to local test
    // servers directly.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"})
      setenv(name, "http://127.0.0.1:9", 1);
  }
  // Work the tests dropped (a map's tile fetches, which write the tile cache into this home)
  // may still be ending: it ends before the home goes, and before the process's exit.
  void TearDown() override {
    join_retired_threads();
    dir_.reset();
  }

 private:
  std::unique_ptr<TempDir> dir_;
};

// Registered before gtest's main runs the tests.
[[maybe_unused]] ::testing::Environment* const kPrivateHome =
    ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace
}  // namespace vexo::testing
