#pragma once
// Large pages asked for an array before its first write: an hour of telemetry is tens of
// megabytes of fresh memory, and the first touch of fresh pages is most of what it costs.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace kelo::gpmf {

// Value-initialisation (`T()`) becomes default-initialisation: arrays sized with it leave
// their doubles unwritten, for outputs whose every element is written next.
template <class T>
class UnwrittenAllocator : public std::allocator<T> {
 public:
  template <class U>
  struct rebind {
    using other = UnwrittenAllocator<U>;
  };
  UnwrittenAllocator() noexcept = default;
  template <class U>
  UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}  // NOLINT: rebinding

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

template <class T>
using UnwrittenArray = std::vector<T, UnwrittenAllocator<T>>;

// Asks for large pages over the whole large pages inside [data, data + bytes); a system that
// refuses changes nothing.
void prefer_large_pages_for_new(const void* data, std::size_t bytes);

// `n` elements whose pages were advised before they were written; value-initialised unless
// the array is an UnwrittenArray.
template <class T, class A>
void size_fresh(std::vector<T, A>& v, std::size_t n) {
  v.reserve(n);
  prefer_large_pages_for_new(v.data(), n * sizeof(T));
  v.resize(n);
}

}  // namespace kelo::gpmf
