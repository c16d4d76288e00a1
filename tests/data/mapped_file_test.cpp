// A mapped file: its bytes as text, and a file cut short by another program while mapped,
// which must neither end the process nor go unnoticed.

#include "data/mapped_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vexo {
namespace {

std::filesystem::path mapped_file_temp(const std::string& name, const std::string& bytes) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("vexo_mapped_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(MappedFile, GivesTheBytesOfAFileAndRefusesWhatIsNone) {
  const std::string bytes = "time,a\r\n1,2\r\n";
  const auto path = mapped_file_temp("small.csv", bytes);
  {
    auto f = MappedFile::open(path);
    ASSERT_TRUE(f.ok()) << f.error();
    MappedFile moved = std::move(*f);
    EXPECT_EQ(moved.text(), bytes);
    EXPECT_FALSE(moved.cut_short());
  }
  const auto empty = mapped_file_temp("empty.csv", "");
  auto e = MappedFile::open(empty);
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(e->text(), "");
  auto missing = MappedFile::open(path.string() + ".missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
  auto dir = MappedFile::open(std::filesystem::temp_directory_path());
  ASSERT_FALSE(dir.ok());
  EXPECT_EQ(dir.error(), "Is a directory");
  std::filesystem::remove(path);
  std::filesystem::remove(empty);
}

TEST(MappedFile, FileCutShortWhileMappedReadsZerosAndSaysSo) {
  const std::string bytes(1 << 20, 'x');
  const auto path = mapped_file_temp("cut.csv", bytes);
  auto f = MappedFile::open(path);
  ASSERT_TRUE(f.ok()) << f.error();
  auto other = MappedFile::open(path);  // mapped before the cut, never read past it
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(f->text()[10], 'x');
  std::filesystem::resize_file(path, 100);
  const std::string_view text = f->text();
  EXPECT_EQ(text.size(), bytes.size());
  EXPECT_EQ(text[50], 'x');
  EXPECT_EQ(text[500'000], '\0');  // a bus error without the guard
  EXPECT_EQ(text.back(), '\0');
  EXPECT_TRUE(f->cut_short());
  EXPECT_FALSE(other->cut_short());
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vexo
