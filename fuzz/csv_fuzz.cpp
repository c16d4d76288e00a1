// Any bytes through the CSV session import: it must return a dataset or an error, never
// crash, hang or allocate without bound.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/csv_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto result = vexo::import_csv_bytes(bytes, "fuzz.csv");
  if (result.ok()) {
    // Every channel has one value per row of the shared time base.
    for (const auto& ch : result->channels) {
      if (ch.values.size() != result->time.size()) __builtin_trap();
    }
  }
  return 0;
}
