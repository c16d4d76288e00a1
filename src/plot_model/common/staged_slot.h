#pragma once
// A view's input being copied over frames for one of its caches. A window that is copied (a
// layout snapshot, a test) starts without it, as it starts without the cache's job; the copy
// then starts its own.

#include <optional>

namespace vexo {

template <typename T>
struct StagedSlot {
  StagedSlot() = default;
  StagedSlot(const StagedSlot&) {}
  StagedSlot(StagedSlot&&) noexcept = default;
  StagedSlot& operator=(const StagedSlot& other) {
    if (this != &other) staging.reset();
    return *this;
  }
  StagedSlot& operator=(StagedSlot&&) noexcept = default;

  std::optional<T> staging;
};

}  // namespace vexo
