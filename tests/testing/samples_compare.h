#pragma once
// Sample arrays compared with the plain lists the tests spell their expectations in: equal
// when they hold the same values in the same order, as std::vector's own comparison says, and
// a channel's time base equal to a list when it holds one with those times. Found by
// argument-dependent lookup, so EXPECT_EQ takes the two kinds as they are.

#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

#include "base/samples.h"
#include "data/shared_time.h"

namespace vexo {

template <class A, class B>
requires(!std::is_same_v<A, B>) bool operator==(const std::vector<double, A>& a,
                                                const std::vector<double, B>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

inline bool operator==(const SharedTime& a, const std::vector<double>& b) {
  return a.has_value() && *a == b;
}

inline bool operator==(const SharedTime& a, const std::optional<std::vector<double>>& b) {
  return b ? a == *b : a == std::nullopt;
}

}  // namespace vexo
