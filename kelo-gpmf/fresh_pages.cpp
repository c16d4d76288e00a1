/*
 * Asks Linux to back newly allocated memory with large pages and to map it ahead of use, so that
 * first writes need not wait for page faults. Elsewhere the advice functions do nothing. The
 * madvise results are ignored, since the memory is usable either way.
 */
#include "kelo-gpmf/fresh_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>

#include "kelo-mp4/worker_pool.h"

namespace kelo::gpmf {

void prefer_large_pages_for_new(const void* data, std::size_t bytes) {
#if defined(__linux__)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  // Rounding inward keeps only whole 2 MiB pages: 6 MiB starting at address 3 MiB gives the range
  // from 4 to 8 MiB.
  const std::uintptr_t begin = (first + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (first + bytes) & ~(kLargePage - 1);
  if (data == nullptr || end <= begin) return;
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void prepare_new_pages(const void* data, std::size_t bytes) {
#if defined(__linux__)
  if (data == nullptr || bytes == 0) return;
  // This must come before populating, which would otherwise fill the range with small pages.
  prefer_large_pages_for_new(data, bytes);
  // Only the pages wholly inside: those at the ends may hold other data.
  constexpr std::uintptr_t kPage = 4096;
  constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, missing from older headers
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (first + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (first + bytes) & ~(kPage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
#else
  (void)data;
  (void)bytes;
#endif
}

std::shared_ptr<PageBlock> prepared_block(std::size_t bytes) {
  // Small requests get no block, so callers must handle null.
  if (bytes < kLargePageBytes / 4) return nullptr;
  auto block = std::make_shared<PageBlock>(bytes);
  const std::size_t pages = block->size() / kLargePageBytes;
  (void)kelo::mp4::parallel_for(pages, [&](std::size_t i) {
    prepare_new_pages(block->data() + i * kLargePageBytes, kLargePageBytes);
  });
  return block;
}

}  // namespace kelo::gpmf
