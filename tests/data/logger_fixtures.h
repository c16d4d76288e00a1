#pragma once
// Shared by the logger reader tests: the generated fixture files and a language switch that
// always returns to French, the program's default.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "windows/i18n.h"

namespace vexo::testing {

inline std::string logger_fixture(const std::string& name) { return std::string(VEXO_FIXTURES_DIR "/loggers/") + name; }
inline std::string mat_fixture(const std::string& name) { return std::string(VEXO_FIXTURES_DIR "/mat_files/") + name; }

inline std::vector<std::uint8_t> fixture_bytes(const std::string& path) {
  auto bytes = read_file_bytes(path);
  EXPECT_TRUE(bytes.ok()) << path;
  return bytes.ok() ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

class InLanguage {
 public:
  explicit InLanguage(Lang lang) { set_language(lang); }
  ~InLanguage() { set_language(Lang::Fr); }
  InLanguage(const InLanguage&) = delete;
  InLanguage& operator=(const InLanguage&) = delete;
};

}  // namespace vexo::testing
