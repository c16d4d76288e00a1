#pragma once
// Large pages asked for an array before its first write, and its pages put in place in one
// call: an hour of telemetry is tens of megabytes of fresh memory, and on a virtual machine
// the first touch of each small page costs a fault dearer than decoding what goes in it.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "kelo-gpmf/page_block.h"

namespace kelo::gpmf {

// Value-initialisation (`T()`) becomes default-initialisation: arrays sized with it leave
// their doubles unwritten, for outputs whose every element is written next. An allocator
// given a block takes its arrays from it while it has room; a copy of an array goes to the
// general allocator, so that a copy kept alone does not hold the whole block.
template <class T>
class UnwrittenAllocator {
 public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;
  template <class U>
  struct rebind {
    using other = UnwrittenAllocator<U>;
  };

  UnwrittenAllocator() noexcept = default;
  explicit UnwrittenAllocator(std::shared_ptr<PageBlock> block) noexcept
      : block_(std::move(block)) {}
  template <class U>
  UnwrittenAllocator(const UnwrittenAllocator<U>& other) noexcept  // NOLINT: rebinding
      : block_(other.block()) {}

  T* allocate(std::size_t n) {
    if (n > std::allocator_traits<std::allocator<T>>::max_size(std::allocator<T>{})) {
      throw std::bad_array_new_length();
    }
    if (block_) {
      if (void* p = block_->take(n * sizeof(T), alignof(T))) return static_cast<T*>(p);
    }
    return std::allocator<T>{}.allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (block_ && block_->holds(p)) return;  // the block goes with its last array
    std::allocator<T>{}.deallocate(p, n);
  }
  UnwrittenAllocator select_on_container_copy_construction() const noexcept { return {}; }

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    std::construct_at(p, std::forward<Args>(args)...);
  }

  const std::shared_ptr<PageBlock>& block() const noexcept { return block_; }
  template <class U>
  bool operator==(const UnwrittenAllocator<U>& other) const noexcept {
    return block_ == other.block();
  }

 private:
  std::shared_ptr<PageBlock> block_;
};

template <class T>
using UnwrittenArray = std::vector<T, UnwrittenAllocator<T>>;

// Asks for large pages over the whole large pages inside [data, data + bytes); a system that
// refuses changes nothing.
void prefer_large_pages_for_new(const void* data, std::size_t bytes);
// prefer_large_pages_for_new, then every whole page of [data, data + bytes) put in place at
// once for writing (Linux 5.14 and later); a system that refuses leaves the faults to come
// one page at a time, as they would anyway.
void prepare_new_pages(const void* data, std::size_t bytes);

// Room for `n` elements, its pages prepared before anything is written to them (those of a
// block were prepared with it).
template <class T, class A>
void reserve_fresh(std::vector<T, A>& v, std::size_t n) {
  const std::size_t had = v.capacity();
  v.reserve(n);
  if (v.capacity() == had) return;
  if constexpr (std::is_same_v<A, UnwrittenAllocator<T>>) {
    if (v.get_allocator().block() && v.get_allocator().block()->holds(v.data())) return;
  }
  prepare_new_pages(v.data(), v.capacity() * sizeof(T));
}

// `n` elements whose pages were prepared before they were written; value-initialised unless
// the array is an UnwrittenArray.
template <class T, class A>
void size_fresh(std::vector<T, A>& v, std::size_t n) {
  reserve_fresh(v, n);
  v.resize(n);
}

// A block for arrays of `bytes` in all, its pages prepared side by side on the worker pool;
// none below a quarter of a large page, where the few small pages cost less than the rest
// of a large one.
std::shared_ptr<PageBlock> prepared_block(std::size_t bytes);

// An empty array that takes its room from `block`, or from the general allocator without one.
template <class T>
UnwrittenArray<T> array_in(const std::shared_ptr<PageBlock>& block) {
  return UnwrittenArray<T>(UnwrittenAllocator<T>(block));
}

// Room for `n` elements, prepared: an empty array's in a block of its own (see
// prepared_block), else as reserve_fresh prepares it.
template <class T>
void reserve_unwritten(UnwrittenArray<T>& v, std::size_t n) {
  if (v.empty() && v.capacity() < n) {
    if (auto block = prepared_block(block_room(n * sizeof(T)))) v = array_in<T>(block);
  }
  reserve_fresh(v, n);
}

}  // namespace kelo::gpmf
