#pragma once
// Large pages asked for an array before its first write, and its pages put in place in one
// call: an hour of telemetry is tens of megabytes of fresh memory, and on a virtual machine
// the first touch of each small page costs a fault dearer than decoding what goes in it.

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
// prefer_large_pages_for_new, then every whole page of [data, data + bytes) put in place at
// once for writing (Linux 5.14 and later); a system that refuses leaves the faults to come
// one page at a time, as they would anyway.
void prepare_new_pages(const void* data, std::size_t bytes);

// Room for `n` elements, its pages prepared before anything is written to them.
template <class T, class A>
void reserve_fresh(std::vector<T, A>& v, std::size_t n) {
  const std::size_t had = v.capacity();
  v.reserve(n);
  if (v.capacity() != had) prepare_new_pages(v.data(), v.capacity() * sizeof(T));
}

// `n` elements whose pages were prepared before they were written; value-initialised unless
// the array is an UnwrittenArray.
template <class T, class A>
void size_fresh(std::vector<T, A>& v, std::size_t n) {
  reserve_fresh(v, n);
  v.resize(n);
}

}  // namespace kelo::gpmf
