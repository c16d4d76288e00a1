#pragma once
// The extracted series compared with the plain lists the tests spell their expectations in:
// equal when they hold the same values in the same order. Found by argument-dependent lookup,
// so EXPECT_EQ takes the two kinds as they are.

#include <algorithm>
#include <vector>

#include "kelo-gpmf/fresh_pages.h"

namespace kelo::gpmf {

template <class T>
bool operator==(const UnwrittenArray<T>& a, const std::vector<T>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace kelo::gpmf
