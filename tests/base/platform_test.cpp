// The paging advice: whatever the array, its contents stay as they were.

#include "base/platform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <numeric>
#include <vector>

namespace vexo {
namespace {

TEST(PreferLargePages, LeavesEveryArrayAsItWas) {
  platform::prefer_large_pages(nullptr, 0);
  platform::prefer_large_pages(nullptr, std::size_t{64} << 20);
  for (const std::size_t n :
       {std::size_t{0}, std::size_t{3}, std::size_t{1} << 18, (std::size_t{3} << 20) + 5}) {
    std::vector<double> v(n);
    std::iota(v.begin(), v.end(), 0.5);
    const std::vector<double> before = v;
    // Unaligned starts and odd lengths too: only whole large pages inside may be advised.
    platform::prefer_large_pages(v.data(), v.size() * sizeof(double));
    if (n > 1) platform::prefer_large_pages(v.data() + 1, (v.size() - 1) * sizeof(double) - 3);
    EXPECT_EQ(v, before) << n;
  }
}

}  // namespace
}  // namespace vexo
