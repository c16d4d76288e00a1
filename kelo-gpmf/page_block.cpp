#include "kelo-gpmf/page_block.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <limits>
#include <new>

namespace kelo::gpmf {

namespace {

// Mapped apart from the general allocator's heap: memory it hands back has small pages in
// place, or lies past its end where the system was seen to back it with small pages only,
// a page fault each; a mapping of its own gets large pages whole.
std::uint8_t* map_block(std::size_t bytes) {
#if defined(__linux__)
  const std::size_t mapped = bytes + kLargePageBytes;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto first = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t begin = (first + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
  const std::uintptr_t end = begin + bytes;
  if (begin > first) munmap(raw, begin - first);
  if (first + mapped > end) munmap(reinterpret_cast<void*>(end), first + mapped - end);
  return reinterpret_cast<std::uint8_t*>(begin);
#else
  return static_cast<std::uint8_t*>(::operator new (bytes, std::align_val_t{kLargePageBytes}));
#endif
}

}  // namespace

PageBlock::PageBlock(std::size_t bytes) {
  if (bytes > std::numeric_limits<std::size_t>::max() - 2 * kLargePageBytes) throw std::bad_alloc();
  size_ = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
  if (size_ == 0) return;
  data_ = std::unique_ptr<std::uint8_t[], Free>(map_block(size_), Free{size_});
}

void PageBlock::Free::operator()(std::uint8_t* p) const noexcept {
#if defined(__linux__)
  munmap(p, bytes);
#else
  ::operator delete (p, std::align_val_t{kLargePageBytes});
#endif
}

void* PageBlock::take(std::size_t bytes, std::size_t align) noexcept {
  std::size_t at = used_.load(std::memory_order_relaxed);
  for (;;) {
    const std::size_t begin = (at + align - 1) & ~(align - 1);
    if (begin > size_ || bytes > size_ - begin) return nullptr;
    if (used_.compare_exchange_weak(at, begin + bytes, std::memory_order_relaxed)) {
      return data_.get() + begin;
    }
  }
}

bool PageBlock::holds(const void* p) const noexcept {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const auto begin = reinterpret_cast<std::uintptr_t>(data_.get());
  return data_ != nullptr && at >= begin && at - begin < size_;
}

}  // namespace kelo::gpmf
