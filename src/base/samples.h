#pragma once
// The array type of a channel's samples and of the time bases: a std::vector<double> whose
// sized construction and resize leave the new doubles unwritten. Readers and formulas write
// every sample of arrays of hundreds of megabytes; zeroing them first cost one extra pass over
// fresh memory, on one thread. Code that sizes such an array and reads before it writes fills
// it explicitly. Arrays of megabytes lie on whole large pages (base/large_blocks.h).

#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "base/large_blocks.h"

namespace vexo {

// Value-initialisation (`T()`) becomes default-initialisation; other constructions are kept.
template <class T>
class DefaultInitAllocator : public std::allocator<T> {
 public:
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  DefaultInitAllocator() noexcept = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}  // NOLINT: rebinding

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    if (n > std::allocator_traits<std::allocator<T>>::max_size(*this)) {
      throw std::bad_array_new_length();
    }
    return static_cast<T*>(allocate_block(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { free_block(p, n * sizeof(T)); }

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    std::allocator_traits<std::allocator<T>>::construct(static_cast<std::allocator<T>&>(*this), p,
                                                        std::forward<Args>(args)...);
  }
};

using Samples = std::vector<double, DefaultInitAllocator<double>>;

// A copy of samples held in another container.
inline Samples to_samples(std::span<const double> values) {
  return Samples(values.begin(), values.end());
}

}  // namespace vexo
