#pragma once
// Large pages asked for an array before its first write: an hour of telemetry is tens of
// megabytes of fresh memory, and the first touch of fresh pages is most of what it costs.

#include <cstddef>
#include <vector>

namespace kelo::gpmf {

// Asks for large pages over the whole large pages inside [data, data + bytes); a system that
// refuses changes nothing.
void prefer_large_pages_for_new(const void* data, std::size_t bytes);

// `n` value-initialised elements whose pages were advised before they were written.
template <class T>
void size_fresh(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
  prefer_large_pages_for_new(v.data(), n * sizeof(T));
  v.resize(n);
}

}  // namespace kelo::gpmf
