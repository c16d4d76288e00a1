#include "data/lap.h"

#include <gtest/gtest.h>

namespace vexo {
namespace {

TEST(LapLabel, OutInNumbersAndStandingStart) {
  struct Case {
    Lap lap;
    std::size_t count;
    const char* label;
  };
  const Case cases[] = {
      {{1, 0, 1, false}, 5, "OUT"}, {{2, 1, 2, false}, 5, "1"}, {{4, 3, 4, false}, 5, "3"},
      {{5, 4, 5, false}, 5, "IN"},  {{1, 0, 1, true}, 5, "0"},  {{1, 0, 1, false}, 1, "OUT"},
  };
  for (const Case& c : cases) EXPECT_EQ(lap_label(c.lap, c.count), c.label) << c.lap.number;
}

}  // namespace
}  // namespace vexo
