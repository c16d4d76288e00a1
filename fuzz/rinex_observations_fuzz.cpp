// Any bytes through the RINEX observation reader: it must return observations or an error,
// never crash, hang or read past a line.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rinex/rinex_observations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = vexo::rinex::read_rinex_observations(text, -1e12, 1e12);
  if (result.ok()) {
    // Every kept epoch holds a satellite, each with a usable L1 code.
    for (const auto& epoch : result->epochs) {
      if (epoch.sats.empty()) __builtin_trap();
      for (const auto& sat : epoch.sats) {
        if (sat.c1 == 0) __builtin_trap();
      }
    }
  }
  return 0;
}
