// Which lap boundaries a change of the cuts took away, and the lap that ended at each.

#include "analysis/lap_boundary_changes.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis/laps.h"

namespace vexo {
namespace {

// Turns each row's boundary times into old and new laps, then compares the exact list of old
// boundaries that now fall strictly inside a new lap.
TEST(LapBoundaryChanges, BoundariesInsideANewLapAreDropped) {
  const struct {
    const char* what;
    std::vector<double> before;
    std::vector<double> after;
    // Old boundary time, zero-based index of the old lap ending there, start of the new lap around
    // it: 40 ended lap 1 (20 to 40) and now lies in 37 to 60, giving {40, 1, 37}.
    std::vector<DroppedBoundary> dropped;
  } cases[] = {
      {"a cut 3 s before a boundary", {0, 20, 40, 60}, {0, 20, 37, 60}, {{40, 1, 37}}},
      {"the boundary of the in lap", {0, 20, 50, 60}, {0, 20, 47, 60}, {{50, 1, 47}}},
      {"two cuts, two boundaries",
       {0, 20, 40, 60, 80},
       {0, 18, 38, 60, 80},
       {{20, 0, 18}, {40, 1, 38}}},
      {"a cut clear of every boundary", {0, 20, 40, 60}, {0, 20, 30, 40, 60}, {}},
      {"a boundary within a microsecond of a new one", {0, 20, 40}, {0, 20.0000005, 40}, {}},
      {"one lap before: no boundary", {0, 60}, {0, 30, 60}, {}},
      {"no lap after", {0, 20, 40}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty list makes no laps, so the last row expects nothing dropped although 20 is gone.
    EXPECT_EQ(dropped_boundaries(laps_from_boundaries(c.before), laps_from_boundaries(c.after)),
              c.dropped);
  }
}

}  // namespace
}  // namespace vexo
