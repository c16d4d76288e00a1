// The two elevation services' answers on arbitrary text. Each read ends in heights or an error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "map_model/elevation_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  (void)vexo::read_open_meteo_answer(body);
  (void)vexo::read_topo_answer(body);
  return 0;
}
