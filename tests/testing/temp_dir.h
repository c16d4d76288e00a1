#pragma once
// A folder of one test's own for the files it writes: unique among the test processes that
// ctest runs side by side, and removed with everything in it when the test ends.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vexo {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "vexo_test") {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary folder from " + pattern);
    }
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The folder of the whole test process, for helpers that hand out paths of files they write:
// removed when the process ends.
inline const TempDir& process_temp_dir() {
  static const TempDir dir("vexo_test_process");
  return dir;
}

}  // namespace vexo
