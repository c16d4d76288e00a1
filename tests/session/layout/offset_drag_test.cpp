// The mouse offset: the time windows' drag shifts of a frame move the chosen selection and no
// other, and a shift that is not a number is dropped.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "session/layout/window_requests.h"
#include "session/shell/app_state.h"

namespace vexo {
namespace {

std::vector<double> offsets(const AppState& s) {
  std::vector<double> out;
  for (const ComparedEntry& e : s.compare.compared_entries) out.push_back(e.time_offset);
  return out;
}

TEST(OffsetDrag, TheFramesShiftsMoveTheChosenSelection) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    std::optional<std::size_t> drag;
    std::vector<std::optional<double>> shifts;  // one per window
    std::vector<double> expected;
  } cases[] = {
      {"summed over the windows", 1, {0.5, std::nullopt, 0.25}, {0.0, 1.75, 2.0}},
      {"no choice", std::nullopt, {0.5}, {0.0, 1.0, 2.0}},
      {"choice past the entries", 3, {0.5}, {0.0, 1.0, 2.0}},
      {"not a number", 2, {0.5, nan}, {0.0, 1.0, 2.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppState s;
    s.compare.compared_entries = {ComparedEntry{CompareMain{}, std::nullopt, 0.0, {}},
                                  ComparedEntry{CompareFile{0}, std::nullopt, 1.0, {}},
                                  ComparedEntry{CompareFile{1}, std::nullopt, 2.0, {}}};
    s.compare.offset_drag_entry = c.drag;
    for (const std::optional<double>& shift : c.shifts) {
      PlotWindow w;
      w.drag_shift = shift;
      s.view.windows.push_back(std::move(w));
    }
    apply_window_requests(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
    EXPECT_EQ(offsets(s), c.expected);
    for (const PlotWindow& w : s.view.windows) EXPECT_FALSE(w.drag_shift);
  }
}

}  // namespace
}  // namespace vexo
