#pragma once
// A private folder for the targets whose reader takes a path rather than bytes: made once per
// process, removed when it ends. The input is written to a file in it before each run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"

namespace vexo::fuzz {

// The folder of this process.
inline const std::filesystem::path& scratch_dir() {
  return process_temp_dir().path();
}

// Replaces the file with exactly these bytes.
inline void write_bytes(const std::filesystem::path& file, const std::uint8_t* data,
                        std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

}  // namespace vexo::fuzz
