// The floating arrangement over the panes of several kinds: what each kind's frame lets its
// panes take part in, in the order of the panes.
#include "session/layout/floating_panes.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexo {
namespace {

// A pane's place records, as a kind keeps them.
struct PlaceRecords {
  std::optional<RelativeRect> rect, pending;
  std::optional<PlotWindowPlacement> placement;
  bool maximize = false;
  FloatingPlaceOf of() { return FloatingPlaceOf{&rect, &pending, &placement, &maximize}; }
};

constexpr FloatingFrame kSnapsCascadesGrid{.snaps = true, .cascades = true, .in_grid = true};
constexpr FloatingFrame kGridOnly{.in_grid = true};
constexpr FloatingFrame kNone{};

const ScreenRect kArea{100, 50, 800, 600};
constexpr WindowMargins kMargins{16, 16};

std::vector<FloatingPane> panes_of(std::vector<PlaceRecords>& records,
                                   const std::vector<const FloatingFrame*>& frames) {
  std::vector<FloatingPane> out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    out.push_back(FloatingPane{PaneRef{static_cast<std::uint8_t>(i), 0}, records[i].of(), frames[i],
                               Vec2f{300, 200}});
  }
  return out;
}

TEST(FloatingPanes, RestoresFollowsTheAreaAndArrangesOnlyTheGridsPanes) {
  std::vector<PlaceRecords> r(3);
  const auto panes = panes_of(r, {&kSnapsCascadesGrid, &kNone, &kGridOnly});
  r[0].pending = RelativeRect{0.5f, 0.5f, 0.25f, 0.25f};
  r[1].rect = RelativeRect{0, 0, 0.5f, 0.5f};
  CentralAreaState central;
  EXPECT_FALSE(place_floating_panes(panes, kArea, kMargins, central));
  // The pending place is taken once; a kept place waits for the area to move.
  EXPECT_FALSE(r[0].pending);
  EXPECT_EQ(r[0].rect, (RelativeRect{0.5f, 0.5f, 0.25f, 0.25f}));
  EXPECT_EQ(r[0].placement, (PlotWindowPlacement{{500, 350}, true, {184, 134}}));
  EXPECT_FALSE(r[1].placement);
  r[0].placement.reset();
  const ScreenRect moved{100, 50, 400, 600};
  place_floating_panes(panes, moved, kMargins, central);
  EXPECT_EQ(r[0].placement, (PlotWindowPlacement{{300, 350}, true, {84, 134}}));
  EXPECT_EQ(r[1].placement, (PlotWindowPlacement{{100, 50}, true, {184, 284}}));
  ASSERT_TRUE(central.last_central_rect);
  EXPECT_EQ(central.last_central_rect->width, 400.0f);

  // Two panes in the grid: two cells side by side, the third pane left where it was.
  for (PlaceRecords& p : r) p.placement.reset();
  central.arrange_grid_request = 1;
  EXPECT_TRUE(place_floating_panes(panes, moved, kMargins, central));
  EXPECT_EQ(central.arrange_grid_request, 0u);
  EXPECT_EQ(r[0].placement, (PlotWindowPlacement{{100, 50}, true, {184, 584}}));
  EXPECT_FALSE(r[1].placement);
  EXPECT_EQ(r[2].placement, (PlotWindowPlacement{{300, 50}, true, {184, 584}}));
}

TEST(FloatingPanes, OnlyCascadingPanesOpenAStepFromTheOneBefore) {
  std::vector<PlaceRecords> r(3);
  const auto panes = panes_of(r, {&kSnapsCascadesGrid, &kGridOnly, &kSnapsCascadesGrid});
  r[0].rect = RelativeRect{0, 0, 0.375f, 1.0f / 3};
  cascade_new_panes(panes, kArea, kMargins);
  EXPECT_FALSE(r[1].placement);
  EXPECT_EQ(r[2].placement, (PlotWindowPlacement{{128, 78}, false, {}}));
}

TEST(FloatingPanes, OnlySnappingPanesSnapAndAClosedOneStillLendsItsEdges) {
  std::vector<PlaceRecords> r(2);
  const auto panes = panes_of(r, {&kSnapsCascadesGrid, &kGridOnly});
  const struct {
    const char* what;
    std::vector<ShownFloatingPane> shown;
    std::optional<Vec2f> snapped;  // of the first pane
  } cases[] = {
      {"beside a closed snapping window",
       {{PaneRef{0, 0}, OuterRect{405, 300, 605, 400}, true, true},
        {PaneRef{9, 0}, OuterRect{200, 300, 400, 400}, false, true}},
       Vec2f{400, 300}},
      {"beside a window that takes no part",
       {{PaneRef{0, 0}, OuterRect{405, 300, 605, 400}, true, true},
        {PaneRef{1, 0}, OuterRect{200, 300, 400, 400}, true, false}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (PlaceRecords& p : r) p = PlaceRecords{};
    settle_floating_panes(panes, c.shown, kArea, kMargins);
    EXPECT_EQ(r[0].placement.has_value(), c.snapped.has_value());
    if (c.snapped) EXPECT_EQ(r[0].placement->position, *c.snapped);
    // Every shown pane still open keeps its place from where it was drawn.
    ASSERT_TRUE(r[0].rect);
    EXPECT_FLOAT_EQ((*r[0].rect)[0], (405.0f - 100.0f) / 800.0f);
  }
  EXPECT_FALSE(r[1].placement);
  EXPECT_TRUE(r[1].rect);
}

}  // namespace
}  // namespace vexo
