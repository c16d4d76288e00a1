// The pieces of the native dialogs that need no display: filters that match any letter
// case and the default extension of a typed name.
#include "VexoFramework/platform/file_dialogs.h"

#include <gtest/gtest.h>

namespace vexo::fw {
namespace {

TEST(FileDialogs, CaseInsensitivePatterns) {
  EXPECT_EQ(case_insensitive_pattern("v3d"), "*.[vV]3[dD]");
  EXPECT_EQ(case_insensitive_pattern("CSV"), "*.[cC][sS][vV]");
  EXPECT_EQ(case_insensitive_pattern("tar_gz"), "*.[tT][aA][rR]_[gG][zZ]");
  // Glob syntax in an extension cannot widen the filter beyond one character each.
  EXPECT_EQ(case_insensitive_pattern("a*[b]"), "*.[aA]??[bB]?");
  EXPECT_EQ(case_insensitive_pattern(""), "*.");
}

TEST(FileDialogs, DefaultExtension) {
  using std::filesystem::path;
  EXPECT_EQ(with_default_extension("/tmp/run", "v3d"), path("/tmp/run.v3d"));
  EXPECT_EQ(with_default_extension("/tmp/run.V3D", "v3d"), path("/tmp/run.V3D"));
  EXPECT_EQ(with_default_extension("/tmp/run.csv", "v3d"),
            path("/tmp/run.csv"));  // the user's choice
  EXPECT_EQ(with_default_extension("/tmp/run", ""), path("/tmp/run"));
  EXPECT_EQ(with_default_extension("/tmp/", "v3d"), path("/tmp/"));
}

}  // namespace
}  // namespace vexo::fw
