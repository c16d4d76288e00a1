#pragma once
// One block of fresh memory for arrays sized together (the series of one extraction), laid
// on whole large pages. On the machines we measured, the first write to a small page costs
// several microseconds even once the system has put it in place, while a large page costs
// a small fraction of that per byte; arrays below a large page, and the ends of the larger ones,
// would each sit on small pages if the general allocator placed them one by one.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kelo::gpmf {

inline constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

class PageBlock {
 public:
  // Room for `bytes`, rounded up to whole large pages: a block is short-lived and there are
  // few of them, so the rounding costs less than the small pages it saves. Unwritten.
  explicit PageBlock(std::size_t bytes);
  PageBlock(const PageBlock&) = delete;
  PageBlock& operator=(const PageBlock&) = delete;

  // `bytes` of the block aligned to `align` (a power of two at most 64), or nullptr once
  // the block is full. Any thread.
  void* take(std::size_t bytes, std::size_t align) noexcept;
  bool holds(const void* p) const noexcept;
  std::size_t size() const noexcept { return size_; }
  std::uint8_t* data() const noexcept { return data_.get(); }

 private:
  struct Free {
    std::size_t bytes;
    void operator()(std::uint8_t* p) const noexcept;
  };
  std::unique_ptr<std::uint8_t[], Free> data_{nullptr, Free{0}};
  std::size_t size_ = 0;
  std::atomic<std::size_t> used_{0};
};

// Bytes an array of `bytes` takes of a block at most, its alignment being at most 64.
constexpr std::size_t block_room(std::size_t bytes) {
  return (bytes + 63) / 64 * 64;
}

}  // namespace kelo::gpmf
