// Any bytes as one page of the NOAA CORS site list: a page or an error, never a crash. A page
// never holds more sites than features, and each site id is four lower-case letters or digits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtk/base_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto page = vexo::rtk::parse_noaa_cors_page(body);
  if (!page) return 0;
  if (page->stations.size() > page->feature_count) __builtin_trap();
  for (const auto& b : page->stations) {
    if (b.id.size() != 4) __builtin_trap();
    for (const char c : b.id)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) __builtin_trap();
  }
  return 0;
}
