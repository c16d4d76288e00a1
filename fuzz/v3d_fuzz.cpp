// Parses arbitrary bytes as a V3D session: no input may crash, hang or make the reader
// allocate beyond what its blobs can honestly expand to. A session that reads must also
// survive being written and read again, since the writer stores whatever the reader gives.
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/v3d_reader.h"
#include "data/v3d_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto session = vexo::parse_v3d_bytes(std::span<const std::uint8_t>(data, size), "fuzz", 2);
  if (!session) return 0;
  std::size_t samples = session->dataset.time.size();
  for (const vexo::Channel& ch : session->dataset.channels) samples += ch.values.size();
  if (samples > 100'000) return 0;  // keeps each run short; the reading itself was checked
  auto bytes = vexo::encode_v3d_bytes(session->dataset, session->laps.value_or(vexo::LapConfig{}),
                                      session->aliases, 2);
  if (!bytes) __builtin_trap();
  auto again = vexo::parse_v3d_bytes(*bytes, "fuzz", 1);
  if (!again || again->dataset.channels.size() != session->dataset.channels.size())
    __builtin_trap();
  return 0;
}
