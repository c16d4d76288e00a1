// The compressed-payload decoder on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "kelo-gpmf/compressed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kelo::gpmf::decompress_gpmf_payload({data, size});
  return 0;
}
