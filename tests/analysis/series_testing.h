#pragma once
// Helpers of the series tests: the raw float64 files of the fixture scripts, and element-wise
// comparison of series in which a missing sample is NaN.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace vexo::testing {

inline std::vector<double> read_f64(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<double> out;
  double v = 0.0;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) out.push_back(v);
  return out;
}

// Exact equality, NaN matching NaN.
inline void expect_same_series(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << "at " << i;
    } else {
      EXPECT_EQ(got[i], want[i]) << "at " << i;
    }
  }
}

}  // namespace vexo::testing
