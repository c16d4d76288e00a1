#include "kelo-gpmf/page_block.h"

#include <limits>
#include <new>

namespace kelo::gpmf {

PageBlock::PageBlock(std::size_t bytes) {
  if (bytes > std::numeric_limits<std::size_t>::max() - kLargePageBytes) throw std::bad_alloc();
  size_ = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
  if (size_ == 0) return;
  data_.reset(
      static_cast<std::uint8_t*>(::operator new (size_, std::align_val_t{kLargePageBytes})));
}

void PageBlock::Free::operator()(std::uint8_t* p) const noexcept {
  ::operator delete (p, std::align_val_t{kLargePageBytes});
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
