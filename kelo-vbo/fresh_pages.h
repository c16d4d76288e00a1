#pragma once
// Preparing memory not yet written: on a virtual machine the first write to each small page
// costs a fault as dear as parsing what goes in it, so output arrays ask for large pages
// where they can hold one and have their other pages put in place in one call.

#include <cstddef>
#include <cstdint>

#include "kelo-gpmf/fresh_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelo::vbo {

// Prepares [data, data + bytes), memory that nothing has written yet, for its first writes:
// the whole large pages inside it are asked for, then every page is put in place at once
// (Linux 5.14 and later). Where either is refused the pages come one fault at a time, as
// they would anyway.
inline void prepare_fresh_pages(const void* data, std::size_t bytes) {
#if defined(__linux__)
  if (data == nullptr || bytes == 0) return;
  kelo::gpmf::prefer_large_pages_for_new(data, bytes);
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  // Only the pages wholly inside: the ones at the ends may hold other data.
  constexpr std::uintptr_t kPage = 4096;
  constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, missing from older headers
  const std::uintptr_t begin = (first + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (first + bytes) & ~(kPage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace kelo::vbo
