#pragma once
// Sample arrays compared with the plain lists the tests spell their expectations in: equal
// when they hold the same values in the same order, as std::vector's own comparison says.
// Found by argument-dependent lookup, so EXPECT_EQ takes the two kinds as they are.

#include <algorithm>
#include <vector>

#include "base/samples.h"

namespace vexo {

inline bool operator==(const Samples& a, const std::vector<double>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace vexo
