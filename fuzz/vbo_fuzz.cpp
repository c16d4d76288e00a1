// The VBO log parser on arbitrary text, with its derived video offset and path.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kelo-vbo/lib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto r =
      kelo::vbo::parse_vbo(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.vbo");
  if (auto* log = std::get_if<kelo::vbo::VboLog>(&r)) (void)kelo::vbo::vbo_video_offset(*log);
  return 0;
}
