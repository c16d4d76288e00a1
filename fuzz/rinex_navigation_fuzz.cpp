// Any bytes through the RINEX navigation reader: it must return ephemerides or an error,
// never crash, hang or read past a line.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rinex/rinex_navigation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = vexo::rinex::read_rinex_navigation(text);
  if (result.ok()) {
    // Only healthy, plausible records of real satellite numbers, each list in toe order.
    if (result->empty()) __builtin_trap();
    for (const auto& [prn, list] : *result) {
      if (prn == 0 || list.empty()) __builtin_trap();
      for (std::size_t k = 0; k < list.size(); ++k) {
        if (list[k].health != 0 || !(list[k].sqrt_a > 1000)) __builtin_trap();
        if (k > 0 && list[k - 1].toe > list[k].toe) __builtin_trap();
      }
    }
  }
  return 0;
}
