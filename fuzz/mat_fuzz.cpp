// Reads arbitrary bytes as a MAT file and as a ZIP export of one: no input may crash, hang,
// or inflate a compressed element beyond its bound.
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/mat_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto ds = vexo::read_mat_bytes("fuzz.mat", bytes);
  if (ds) {
    for (const vexo::Channel& ch : ds->channels) {
      if (!ch.time || ch.time->size() != ch.values.size() || ch.values.empty()) __builtin_trap();
    }
  }
  (void)vexo::read_mat_zip_bytes("fuzz.zip", bytes);
  return 0;
}
