/*
 * Builds fixture paths from bare names and loads whole files into memory for tests that parse
 * bytes.
 */
#pragma once
// Shared by the logger reader tests: the generated fixture files.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/atomic_file.h"

namespace vexo::testing {

inline std::string logger_fixture(const std::string& name) { return std::string(VEXO_FIXTURES_DIR "/loggers/") + name; }
inline std::string mat_fixture(const std::string& name) { return std::string(VEXO_FIXTURES_DIR "/mat_files/") + name; }

inline std::vector<std::uint8_t> fixture_bytes(const std::string& path) {
  auto bytes = read_file_bytes(path);
  // Not fatal: an unreadable file fails the test, yet the caller still gets an empty vector.
  EXPECT_TRUE(bytes.ok()) << path;
  return bytes.ok() ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

}  // namespace vexo::testing
