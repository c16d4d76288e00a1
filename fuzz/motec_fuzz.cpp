// Reads arbitrary bytes as a MoTeC .ld file: no input may crash, hang, or make the reader
// decode more samples than the file holds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/motec_ld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto ds = vexo::read_motec_ld("fuzz.ld", std::span<const std::uint8_t>(data, size));
  if (!ds) return 0;
  std::size_t samples = 0;
  for (const vexo::Channel& ch : ds->channels) {
    if (!ch.time || ch.time->size() != ch.values.size()) __builtin_trap();
    samples += ch.values.size();
  }
  if (samples > size || ds->time.size() != 2) __builtin_trap();
  return 0;
}
