#pragma once
// The IEEE total order of doubles (−NaN < −inf < … < −0 < +0 < … < +inf < +NaN), for sorts
// of outside values where a NaN must sort to an end instead of breaking the sort.

#include <bit>
#include <cstdint>

namespace vexo::rtk {

inline std::int64_t total_order_bits(double v) {
  const auto bits = std::bit_cast<std::int64_t>(v);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

inline bool total_order_less(double a, double b) {
  return total_order_bits(a) < total_order_bits(b);
}

}  // namespace vexo::rtk
