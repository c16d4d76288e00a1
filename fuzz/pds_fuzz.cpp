// Reads arbitrary bytes as a Cosworth PDS file, conversion records included: no input may
// crash, hang, or yield more samples than the file has bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/pds_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)vexo::read_pcode_conversions(bytes);
  const auto ds = vexo::read_pds_bytes("fuzz.pds", bytes);
  if (!ds) return 0;
  std::size_t samples = 0;
  for (const vexo::Channel& ch : ds->channels) {
    if (!ch.time || ch.time->size() != ch.values.size() || ch.values.empty()) __builtin_trap();
    samples += ch.values.size();
  }
  if (samples > size || ds->time.size() != 2) __builtin_trap();
  return 0;
}
