// The time the map pane shows the car at, which the tiled and the floating map both read.

#include "session/comparison/comparison_time.h"

#include <gtest/gtest.h>

#include <optional>

namespace vexo {
namespace {

TEST(MapTime, FollowsTheAxisTheCursorCountsOn) {
  const struct {
    const char* what;
    bool compare_mode;
    std::optional<std::size_t> main_lap;  // the session's first compared entry; none: no entry
    double offset;
    bool joined_view;
    double expected;
  } cases[] = {
      {"the session alone", false, std::nullopt, 0.0, false, 12.0},
      {"entries without compare mode", false, 1, 0.5, false, 12.0},
      {"a compared lap of the session", true, 1, 0.5, false, 12.0 + 110.0 - 0.5},
      {"a compared lap beyond the session's laps", true, 7, 0.5, false, 12.0},
      {"the joined laps shown, whatever the comparison", true, 1, 0.5, true, 12.0},
  };
  for (const auto& c : cases) {
    LoadedSession loaded;
    loaded.session_laps = {Lap{1, 100.0, 110.0}, Lap{2, 110.0, 120.0}};
    loaded.cursor_time = 12.0;
    if (c.joined_view) loaded.lap_view = Dataset{};
    Comparison compare;
    compare.compare_mode = c.compare_mode;
    if (c.main_lap)
      compare.compared_entries.push_back(ComparedEntry{CompareMain{}, c.main_lap, c.offset, {}});
    EXPECT_DOUBLE_EQ(map_time(loaded, compare, loaded.cursor_time), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vexo
