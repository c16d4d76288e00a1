/*
 * Owns picture buffers and recycles them: one taken from a pool returns there when its holder is
 * destroyed or overwritten, and is freed if the pool has gone. Holders refer to the pool weakly,
 * so they never keep it alive.
 */
#include "kelo-video/frame_bytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kelo::video {

FrameBytes::FrameBytes(std::size_t size)
    : bytes_(size > 0 ? std::make_unique<std::uint8_t[]>(size) : nullptr), size_(size) {}

FrameBytes& FrameBytes::operator=(FrameBytes&& other) noexcept {
  if (this != &other) {
    // The old buffer must go back before its pointer, size and pool are overwritten.
    give_back();
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    pool_ = std::move(other.pool_);
  }
  return *this;
}

FrameBytes::~FrameBytes() { give_back(); }

void FrameBytes::give_back() {
  if (!bytes_) return;
  // The locked pointer keeps the pool alive during the call. Buffers from copy_of have no pool, so
  // the reset below frees them.
  if (auto pool = pool_.lock()) pool->put(std::move(bytes_), size_);
  bytes_.reset();
  size_ = 0;
  pool_.reset();
}

FrameBytes FrameBytes::copy_of(std::span<const std::uint8_t> bytes) {
  FrameBytes out(bytes.size());
  if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

FrameBytes FramePool::take(std::size_t size) {
  FrameBytes out;
  {
    const std::lock_guard lock(mutex_);
    const auto it =
        std::find_if(free_.begin(), free_.end(), [&](const Free& f) { return f.size == size; });
    if (it != free_.end()) {
      out.bytes_ = std::move(it->bytes);
      free_.erase(it);
    }
  }
  // Not zero-filled: a decoder writes every byte before the picture is sent.
  if (!out.bytes_ && size > 0) out.bytes_.reset(new std::uint8_t[size]);
  out.size_ = size;
  // Needs a pool owned by a shared_ptr; otherwise this stays empty and the buffer never returns.
  out.pool_ = weak_from_this();
  return out;
}

void FramePool::put(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size) {
  const std::lock_guard lock(mutex_);
  // A pool of one picture size keeps its newest buffers; a size change drops the old ones.
  std::erase_if(free_, [&](const Free& f) { return f.size != size; });
  // When full, the incoming buffer is freed with the parameter.
  if (free_.size() >= max_kept_) return;
  free_.push_back({std::move(bytes), size});
}

}  // namespace kelo::video
