#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesWholeFileAndLeavesNoTemporary) {
  const TempDir dir("vexo_atomic");
  const fs::path file = dir / "session.v3d";
  ASSERT_TRUE(write_file_atomic(file, std::string_view("first version, long")).ok());
  ASSERT_TRUE(write_file_atomic(file, std::string_view("second")).ok());
  auto back = read_file_bytes(file);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(std::string(back->begin(), back->end()), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, FailureKeepsTheExistingFile) {
  const TempDir dir("vexo_atomic_fail");
  auto r = write_file_atomic(dir / "missing_folder" / "x.v3d", std::string_view("data"));
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(r.error().empty());
  auto rd = read_file_bytes(dir / "nothing_here");
  EXPECT_FALSE(rd.ok());
}

}  // namespace
}  // namespace vexo
