// Any bytes as an EPN station coordinate file: stations or an error, never a crash. Every
// station read has its coordinates, a velocity below 1 m/yr and a plain site name.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtk/base_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto stations = vexo::rtk::parse_epn_ssc(text);
  if (!stations) return 0;
  for (const auto& b : *stations) {
    if (!b.coords || b.id.size() < 4 || b.id.size() > 9) __builtin_trap();
    if (!(std::fabs(b.coords->vx) < 1.0 && std::fabs(b.coords->vy) < 1.0 &&
          std::fabs(b.coords->vz) < 1.0))
      __builtin_trap();
  }
  return 0;
}
