// Any bytes as a splat capture, in both of its forms: a cloud or an error, never a crash, an
// out-of-bounds read or an allocation beyond what the file holds.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "scratch_dir.h"
#include "splat/splat_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the reader, so one corpus serves both.
  if (size == 0) return 0;
  const std::filesystem::path file =
      vexo::fuzz::scratch_dir() / ((data[0] & 1) ? "fuzz.splat" : "fuzz.ply");
  vexo::fuzz::write_bytes(file, data + 1, size - 1);
  auto cloud = vexo::splat::load_splat_file(file, 2);
  if (cloud.ok()) {
    const std::size_t n = cloud->positions.size();
    if (cloud->covariances.size() != n || cloud->colours.size() != n) __builtin_trap();
    if (n > 2 || n > cloud->source_count) __builtin_trap();
  }
  return 0;
}
