// Reads arbitrary bytes as a lone WinTAX segment archive and as a zipped run: no input may
// crash or hang, and a run never reads outside the archive it was given.
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/wintax_archive.h"
#include "data/wintax_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)vexo::import_wintax_ztx("fuzz.ztx", bytes);
  (void)vexo::import_wintax_zip("fuzz.zip", bytes);
  (void)vexo::lap_block_fields(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
