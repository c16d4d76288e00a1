// Any bytes through both Compact RINEX decoders: each must return a text or an error, never
// crash, hang or grow its output without bound.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rinex/compact_rinex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kCap = std::size_t{256} << 20;
  for (const auto& result :
       {vexo::rinex::read_compact_rinex(bytes), vexo::rinex::read_compact_rinex3(bytes)}) {
    if (result.ok() && result->size() > kCap) __builtin_trap();
  }
  return 0;
}
