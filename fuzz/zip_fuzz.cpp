// Lists an arbitrary archive and extracts every entry: no input may crash, hang or make
// the reader allocate beyond what the bytes can honestly expand to.
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> archive(data, size);
  const auto entries = vexo::zip_list_entries(archive);
  if (!entries) return 0;
  for (const vexo::ZipEntry& e : *entries) {
    const auto bytes = vexo::zip_read_entry(archive, e);
    if (bytes && bytes->size() != e.uncompressed_size && e.method == 8) __builtin_trap();
  }
  if (!entries->empty()) (void)vexo::zip_read_entry_by_name(archive, entries->front().name);
  (void)vexo::zip_has_run_lap_header(archive);
  return 0;
}
