/*
 * Checks the environment changes that point GStreamer at a plug-in folder shipped with the
 * program. The planning function takes its folders as arguments and returns the changes as data,
 * so they can be compared without altering the process. The folder lookup runs on a temporary
 * tree, and the last test calls the real setup and reads the variables back.
 */
#include "video_gst/gst_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "testing/scoped_env_var.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

TEST(GstEnvironment, WithoutAPluginFolderNothingChanges) {
  EXPECT_EQ(plan_gstreamer_environment(std::nullopt, fs::path("/home/u/.cache"), "/tmp"),
            std::nullopt);
}

struct PlanCase {
  std::optional<fs::path> app_data;
  // The registry file's expected path is built from this folder, for example
  // /home/u/.cache/VexoViewer/gstreamer-registry-x86_64.bin.
  fs::path registry_dir;
};

TEST(GstEnvironment, PluginFolderAloneAndARegistryPerUser) {
  const PlanCase cases[] = {
      {fs::path("/home/u/.cache"), "/home/u/.cache/VexoViewer"},
      {std::nullopt, "/tmp/VexoViewer"},  // no per-user folder: the temporary one
  };
  for (const auto& c : cases) {
    const auto plan =
        plan_gstreamer_environment(fs::path("/opt/vexo/gstreamer/plugins"), c.app_data, "/tmp");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->registry_dir, c.registry_dir);
    // Comparing vectors also fixes the order and number of changes. An entry with nullopt carries
    // no value at all, which differs from an empty string.
    const std::vector<EnvChange> expected = {
        {"GST_PLUGIN_SYSTEM_PATH_1_0", "/opt/vexo/gstreamer/plugins"},
        {"GST_PLUGIN_PATH_1_0", std::nullopt},
        {"GST_PLUGIN_PATH", std::nullopt},
        {"GST_REGISTRY_1_0", (c.registry_dir / "gstreamer-registry-x86_64.bin").string()},
        {"GST_REGISTRY_FORK", "no"},
    };
    EXPECT_EQ(plan->changes, expected);
  }
}

TEST(GstEnvironment, ThePluginFolderCountsOnlyAsADirectory) {
  const TempDir exe("vexo_gst_env");
  EXPECT_EQ(plugins_dir_in(exe), std::nullopt);
  fs::create_directories(exe / "gstreamer");
  std::ofstream(exe / "gstreamer" / "plugins") << "a file, not a folder";
  EXPECT_EQ(plugins_dir_in(exe), std::nullopt);
  // The file has to go first: a directory cannot be created under a name that a regular file
  // holds.
  fs::remove(exe / "gstreamer" / "plugins");
  fs::create_directories(exe / "gstreamer" / "plugins");
  EXPECT_EQ(plugins_dir_in(exe), exe / "gstreamer" / "plugins");
}

// The test executable has no plug-in folder beside it, so the real setup leaves GStreamer's
// own search rules alone.
TEST(GstEnvironment, TheRealSetupWithoutShippedPluginsTouchesNothing) {
  // The expectations below hold only when no plug-in folder is found, so the test stops here
  // otherwise.
  ASSERT_EQ(find_gstreamer_plugins_dir(), std::nullopt);
  const testing::ScopedEnvVar plugin_path("GST_PLUGIN_PATH", "/somewhere");
  // Starting with the variable unset lets the nullptr read after the setup show that it was not
  // created.
  const testing::ScopedEnvVar registry("GST_REGISTRY_1_0", nullptr);
  setup_gstreamer_environment();
  EXPECT_STREQ(std::getenv("GST_PLUGIN_PATH"), "/somewhere");
  EXPECT_EQ(std::getenv("GST_REGISTRY_1_0"), nullptr);
}

}  // namespace
}  // namespace vexo
