#include "base/large_blocks.h"

#include <limits>
#include <new>

#include "base/platform.h"

namespace vexo {

namespace {

// The bytes a block of `bytes` really takes.
std::size_t extent_of(std::size_t bytes) {
  const std::size_t rounded = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
  // Past the rounding, every page of the block is one the system backs whole when touched.
  return rounded - bytes <= bytes / 8 ? rounded : bytes;
}

}  // namespace

void* allocate_block(std::size_t bytes) {
  if (bytes < kLargePageBytes) return ::operator new(bytes);
  if (bytes > std::numeric_limits<std::size_t>::max() - kLargePageBytes) throw std::bad_alloc();
  const std::size_t extent = extent_of(bytes);
  void* block = ::operator new (extent, std::align_val_t{kLargePageBytes});
  platform::prefer_large_pages_for_new(block, extent);
  return block;
}

void free_block(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kLargePageBytes) {
    ::operator delete(block);
    return;
  }
  // Unsized: sized deallocation is not on by default with every compiler.
  ::operator delete (block, std::align_val_t{kLargePageBytes});
}

Block make_block(std::size_t bytes) {
  return Block(static_cast<std::uint8_t*>(allocate_block(bytes)), BlockDeleter{bytes});
}

}  // namespace vexo
