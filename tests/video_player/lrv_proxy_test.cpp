/*
 * Checks how the light proxy of a clip is found on disk, using real files in a temporary folder.
 * The fixture supplies that folder and a way to create small files in it; the tests then call the
 * lookup by clip path, or the scan of one folder by stem, and compare the path they get.
 */
#include "video_player/lrv_proxy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/platform.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

class LrvProxy : public ::testing::Test {
 protected:
  void SetUp() override { root_ = tmp_.path(); }
  void TearDown() override { fs::remove_all(root_); }
  // Creates the parent folders first, which also brings back `root_` itself after a TearDown has
  // removed it.
  void touch(const fs::path& relative) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "x";
  }
  TempDir tmp_{"vexo-lrv"};
  fs::path root_;
};

TEST_F(LrvProxy, FindsTheProxyBesideOrInAnLrvFolder) {
  struct Case {
    const char* why;
    std::vector<const char*> files;
    std::vector<const char*> folders;
    std::optional<const char*> found;
  } cases[] = {
      {"beside, upper case", {"clip.LRV"}, {}, "clip.LRV"},
      {"beside, lower case", {"clip.lrv"}, {}, "clip.lrv"},
      {"in LRV/", {"LRV/clip.LRV"}, {}, "LRV/clip.LRV"},
      {"in lrv/", {"lrv/clip.Lrv"}, {}, "lrv/clip.Lrv"},
      {"beside wins over LRV/", {"clip.LRV", "LRV/clip.LRV"}, {}, "clip.LRV"},
      {"none", {"other.LRV", "clip.mov", "LRV/clip2.LRV"}, {}, std::nullopt},
      {"a stem must match exactly", {"Clip.LRV", "clip .LRV"}, {}, std::nullopt},
      {"a folder named like a proxy", {}, {"clip.LRV"}, std::nullopt},
      {"only one level of lrv folder", {"LRV/LRV/clip.LRV"}, {}, std::nullopt},
      {"another subfolder is not searched", {"proxies/clip.LRV"}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Empties the folder between cases; otherwise a proxy left by one row would be found by the
    // next.
    TearDown();
    SetUp();
    touch("clip.mp4");
    for (const char* f : c.files) touch(f);
    for (const char* d : c.folders) fs::create_directories(root_ / d);
    const auto got = find_lrv_proxy(root_ / "clip.mp4");
    if (c.found) {
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, root_ / *c.found);
    } else {
      EXPECT_FALSE(got) << *got;
    }
  }
}

TEST_F(LrvProxy, AFolderThatCannotBeListedHasNoProxy) {
  touch("not-a-folder");
  EXPECT_FALSE(find_lrv_proxy(root_ / "not-a-folder" / "clip.mp4"));
  EXPECT_FALSE(find_lrv_proxy(root_ / "missing" / "clip.mp4"));
  EXPECT_FALSE(scan_dir_for_lrv("clip", root_ / "missing"));
}

// The bare name has an empty parent path, and the path ending in a separator has an empty file
// name, hence no stem.
TEST_F(LrvProxy, ANameWithoutFolderOrStemHasNoProxy) {
  EXPECT_FALSE(find_lrv_proxy("clip.mp4"));
  EXPECT_FALSE(find_lrv_proxy(root_ / ""));
}

TEST_F(LrvProxy, ScanComparesTheStemAsText) {
  touch("GH010042.LRV");
  touch("GH010042.THM");
  EXPECT_EQ(scan_dir_for_lrv("GH010042", root_), root_ / "GH010042.LRV");
  // A prefix of the real stem must not match, nor, below, a stem that already carries the
  // extension.
  EXPECT_FALSE(scan_dir_for_lrv("GH01004", root_));
  EXPECT_FALSE(scan_dir_for_lrv("GH010042.LRV", root_));
}

}  // namespace
}  // namespace vexo
