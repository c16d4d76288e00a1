// Any bytes as an NGS coordinate file: coordinates or an error, never a crash, an endless
// scan or a number that is not finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtk/base_downloads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto c = vexo::rtk::read_noaa_coordinates(text);
  if (c.ok()) {
    for (const double v : {c->x, c->y, c->z, c->vx, c->vy, c->vz, c->epoch})
      if (!std::isfinite(v)) __builtin_trap();
  }
  (void)vexo::rtk::number_after_key(text, "X ");
  return 0;
}
