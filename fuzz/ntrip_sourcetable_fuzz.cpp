// Any bytes as an NTRIP caster's source table: stations or an error, never a crash. Every
// station has a position other than 0, 0 and no archive.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtk/base_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto stations = vexo::rtk::parse_ntrip_sourcetable(text);
  if (!stations) return 0;
  for (const auto& b : *stations)
    if ((b.lat == 0 && b.lon == 0) || b.has_archive) __builtin_trap();
  return 0;
}
