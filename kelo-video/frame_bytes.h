#pragma once
// The pixel bytes of one decoded picture. A decoder fills a picture of the same size about
// thirty times a second; a fresh multi-megabyte buffer costs its page faults each time, so
// buffers come from a pool and go back to it when the picture is dropped, on whatever thread
// drops it. A buffer whose pool is gone is simply freed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace kelo::video {

class FramePool;

class FrameBytes {
 public:
  FrameBytes() = default;
  // Unpooled bytes, zero-filled.
  explicit FrameBytes(std::size_t size);
  FrameBytes(FrameBytes&&) noexcept = default;
  FrameBytes& operator=(FrameBytes&& other) noexcept;
  FrameBytes(const FrameBytes&) = delete;
  FrameBytes& operator=(const FrameBytes&) = delete;
  ~FrameBytes();

  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  std::span<std::uint8_t> span() { return {bytes_.get(), size_}; }
  std::span<const std::uint8_t> span() const { return {bytes_.get(), size_}; }

  static FrameBytes copy_of(std::span<const std::uint8_t> bytes);

 private:
  friend class FramePool;
  void give_back();
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
  std::weak_ptr<FramePool> pool_;
};

// Keeps at most `max_kept` free buffers; shared by the thread that fills pictures and
// whoever drops them.
class FramePool : public std::enable_shared_from_this<FramePool> {
 public:
  explicit FramePool(std::size_t max_kept = 24) : max_kept_(max_kept) {}
  static std::shared_ptr<FramePool> make(std::size_t max_kept = 24) {
    return std::make_shared<FramePool>(max_kept);
  }

  // `size` bytes whose content is unspecified (a reused buffer holds an earlier picture).
  FrameBytes take(std::size_t size);

 private:
  friend class FrameBytes;
  void put(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size);
  const std::size_t max_kept_;
  std::mutex mutex_;
  struct Free {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size;
  };
  std::vector<Free> free_;
};

}  // namespace kelo::video
