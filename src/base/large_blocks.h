#pragma once
// Memory for arrays of megabytes (a channel's samples, a compressed blob, a file's bytes)
// laid on whole large pages. A block's first touch is most of what filling it costs, and the
// system only gives a large page to a part of the block that covers one whole: a block that
// starts a few bytes past a page boundary, as the general allocator places big blocks, gets
// its first and last pages small, and on the machines we measured a small page's first touch
// costs far more per byte than a large one's.
//
// Blocks of at least one large page start on a large-page boundary and are asked to be large
// before they are written; their size is rounded up to whole large pages when that adds at
// most an eighth, else the tail past the last whole page stays small. Smaller blocks are
// plain allocations.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vexo {

inline constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

// Throws std::bad_alloc when memory runs out. `free_block` takes the size that was asked.
void* allocate_block(std::size_t bytes);
void free_block(void* block, std::size_t bytes) noexcept;

struct BlockDeleter {
  std::size_t bytes = 0;
  void operator()(std::uint8_t* block) const noexcept { free_block(block, bytes); }
};
// `bytes` unwritten bytes.
using Block = std::unique_ptr<std::uint8_t[], BlockDeleter>;
Block make_block(std::size_t bytes);

}  // namespace vexo
