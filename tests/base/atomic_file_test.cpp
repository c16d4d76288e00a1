/*
 * Checks that write_file_atomic replaces a file as a whole or leaves it as it was, and that the
 * readers report what they cannot or may not read. Each test works in a temporary folder of its
 * own and counts the folder's entries where a leftover temporary would show. Failures come from a
 * missing folder, an empty path, a size limit and a hook that makes one write fail. The mode and
 * empty-path tests change process-wide state, the umask and the working folder, and put it back
 * before checking anything.
 */
#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesWholeFileAndLeavesNoTemporary) {
  const TempDir dir("vexo_atomic");
  const fs::path file = dir / "session.v3d";
  // The first text is the longer one, so bytes left over from it would show after the second
  // write.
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
  // A folder opens like a file but has no size to read: refused, not a buffer of its seek end.
  auto folder = read_file_bytes(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), system_error_text(EISDIR));
}

// Reads through a plain stream, so the check of what is on disk does not lean on read_file_bytes.
// A file that cannot be opened gives an empty string.
std::string atomic_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AtomicFile, AWriteCutHalfwayLeavesTheOldFileWholeAndNoTemporary) {
  const TempDir dir("vexo_atomic_cut");
  const fs::path file = dir / "layout.json";
  const std::string old_text(5000, 'o');
  ASSERT_TRUE(write_file_atomic(file, std::string_view(old_text)).ok());
  // Armed only after the old file is written, since the hook takes the very next write. The two
  // texts differ in letter and length, so a mixture of them could not pass for the old one.
  fail_next_atomic_write_for_tests();
  const std::string new_text(8000, 'n');
  auto cut = write_file_atomic(file, std::string_view(new_text));
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error(), system_error_text(ENOSPC));
  EXPECT_EQ(atomic_file_text(file), old_text);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  // The hook fails one write only.
  ASSERT_TRUE(write_file_atomic(file, std::string_view(new_text)).ok());
  EXPECT_EQ(atomic_file_text(file), new_text);
}

TEST(AtomicFile, AnOwnerOnlyFileIsNeverReadableByOthers) {
  const TempDir dir("vexo_atomic_mode");
  const fs::path file = dir / "key";
  const mode_t old_mask = ::umask(0);  // the widest umask must not widen the file
  auto shared = write_file_atomic(file, std::string_view("a"));
  auto owner_only = write_file_atomic(dir / "key2", std::string_view("b"), FileAccess::OwnerOnly);
  // Replacing a file readable by all gives the owner-only mode too.
  auto replaced = write_file_atomic(file, std::string_view("c"), FileAccess::OwnerOnly);
  ::umask(old_mask);
  // These checks wait until the umask is back: a failed ASSERT returns from the test at once and
  // would leave the mask at 0 for later tests.
  ASSERT_TRUE(shared.ok() && owner_only.ok() && replaced.ok());
  const auto owner_rw = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(fs::status(dir / "key2").permissions(), owner_rw);
  EXPECT_EQ(fs::status(file).permissions(), owner_rw);
  EXPECT_EQ(atomic_file_text(file), "c");
}

TEST(AtomicFile, AnEmptyPathIsRefusedAndNothingIsWrittenInTheWorkingFolder) {
  const TempDir dir("vexo_atomic_empty");
  const fs::path before = fs::current_path();
  // An empty path has no folder of its own, so a stray file would land in the working folder.
  // Making that the temporary folder lets the entry count catch it.
  fs::current_path(dir.path());
  auto r = write_file_atomic(fs::path(), std::string_view("data"));
  fs::current_path(before);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

TEST(AtomicFile, ABoundedReadRefusesALongerFile) {
  const TempDir dir("vexo_atomic_bound");
  const fs::path file = dir / "f";
  ASSERT_TRUE(write_file_atomic(file, std::string_view("0123456789")).ok());
  // The limit is inclusive: ten bytes pass with a limit of 10 or 11, and are refused with 9.
  for (const std::size_t limit : {std::size_t{10}, std::size_t{11}}) {
    auto read = read_file_bytes_at_most(file, limit);
    ASSERT_TRUE(read.ok()) << limit;
    EXPECT_EQ(read->size(), 10u);
  }
  auto refused = read_file_bytes_at_most(file, 9);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), system_error_text(EFBIG));
  // A file of unknown size (a pipe) is held to the limit as it is read.
  auto proc = read_file_bytes_at_most("/proc/self/status", 16);
  EXPECT_FALSE(proc.ok());
}

}  // namespace
}  // namespace vexo
