// The tiling widget in headless frames: pane bodies in child regions, the clicked pane,
// tab presses, separators dragged within the minimum size, tabs dragged onto another pane's
// centre and edge with a drop preview, and the centred hint.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/tiling/centered_hint.h"
#include "VexoFramework/tiling/tiles.h"
#include "VexoFramework/tiling/tree_text.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;
using tiling_test::key;
using tiling_test::tree_of;
using tiling_test::tree_text;

const ImRect kArea({0, 0}, {800, 600});

bool same(const ImRect& a, const ImRect& b) {
  return a.Min.x == b.Min.x && a.Min.y == b.Min.y && a.Max.x == b.Max.x && a.Max.y == b.Max.y;
}

// One frame's host: a bare window over the area, the tree drawn into it, every call to the
// caller's hooks recorded.
struct Host {
  TileTree tree;
  TilesFrame last;
  bool changed_ever = false;
  std::vector<std::string> titles_asked;
  std::map<std::uint64_t, ImRect> bodies;  // pane id → region given to its body
  std::map<std::uint64_t, ImRect> child_windows;
  std::map<std::uint64_t, int> buttons_pressed;  // the button each body shows at its top left

  explicit Host(const char* text) : tree(tree_of(text)) {}

  void operator()() {
    titles_asked.clear();
    bodies.clear();
    child_windows.clear();
    ImGui::SetNextWindowPos(kArea.Min);
    ImGui::SetNextWindowSize(kArea.GetSize());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::Begin(
        "host", nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    TileBehavior b{
        .tile_title =
            [&](const PaneKey& k) {
              titles_asked.push_back(std::to_string(k.id));
              return "Pane " + std::to_string(k.id);
            },
        .tile_pane_ui =
            [&](const ImRect& region, TileId, const PaneKey& k) {
              bodies[k.id] = region;
              child_windows[k.id] = ImGui::GetCurrentWindow()->Rect();
              if (ImGui::Button(("button " + std::to_string(k.id)).c_str())) {
                ++buttons_pressed[k.id];
              }
            },
    };
    last = draw_tiles(tree, kArea, b);
    changed_ever = changed_ever || last.changed;
    ImGui::End();
  }

  ImRect rect(std::uint64_t pane) const { return im_rect(tree.rects.at(*find_pane(tree, key(pane)))); }
};

// Centre of the n-th tab (from 0) of the group whose shown pane is `pane`: tabs are their
// title's width plus 8 points on each side, "Pane N" for every pane here.
ImVec2 tab_centre(HeadlessUi& ui, const Host& host, std::uint64_t pane, int n) {
  float title = 0;
  ui.frame([&] { title = text_size(font(TextStyle::Body), "Pane 0").x; });
  const ImRect body = host.rect(pane);
  return {body.Min.x + (title + 16) * (n + 0.5f), body.Min.y - 12};
}

// Pointer to `from`, button down, moved to `to` in steps, released there.
void drag(HeadlessUi& ui, ImVec2 from, ImVec2 to, Host& host) {
  ui.mouse_move(from);
  ui.frame(std::ref(host));
  ui.mouse_down(0);
  ui.frame(std::ref(host));
  for (int step = 1; step <= 4; ++step) {
    ui.mouse_move(from + (to - from) * (step / 4.0f));
    ui.frame(std::ref(host));
  }
  ui.mouse_up(0);
  ui.frame(std::ref(host));
}

TEST(TilesWidget, BodiesRunInChildRegionsAndTitlesOnlyForTabs) {
  HeadlessUi ui;
  Host host("G[1,2,T[3,4*]]");
  ui.frame(std::ref(host));
  ASSERT_EQ(host.bodies.size(), 3u);  // 3 is a hidden tab
  EXPECT_FALSE(host.bodies.contains(3));
  for (const auto& [id, region] : host.bodies) {
    EXPECT_TRUE(same(region, host.rect(id))) << id;
    EXPECT_TRUE(same(host.child_windows[id], region)) << id;
  }
  // Panes straight in the grid carry no tab; the group's tabs ask once each.
  EXPECT_EQ(host.titles_asked, (std::vector<std::string>{"3", "4"}));
  EXPECT_GT(host.rect(4).Min.y, host.rect(1).Max.y);
  EXPECT_FLOAT_EQ(host.rect(4).Min.y - host.tree.rects.at(*host.tree.root).min_y,
                  host.rect(1).GetHeight() + 1 + 24);  // below the gap and the tab bar
  ui.frame(std::ref(host));  // the first draw chose the grid's columns: a change
  EXPECT_FALSE(host.last.changed);
}

TEST(TilesWidget, ReportsThePanePressedAndTabPressesSwitchTheShownTab) {
  HeadlessUi ui;
  Host host("H[1,T[2,3]]");
  ui.frame(std::ref(host));
  ui.mouse_move(host.rect(2).GetCenter());
  ui.frame(std::ref(host));
  ui.mouse_down(1);  // any button counts
  ui.frame(std::ref(host));
  EXPECT_EQ(host.last.clicked_pane, key(2));
  ui.mouse_up(1);
  ui.frame(std::ref(host));
  EXPECT_FALSE(host.last.clicked_pane);

  // Pressing the second tab shows pane 3 in the same frame.
  ui.mouse_move(tab_centre(ui, host, 2, 1));
  ui.frame(std::ref(host));
  ui.mouse_down(0);
  ui.frame(std::ref(host));
  EXPECT_EQ(host.last.clicked_pane, key(3));
  EXPECT_TRUE(host.last.changed);
  EXPECT_EQ(tree_text(host.tree), "H[1,T[2,3*]]");
  EXPECT_TRUE(host.bodies.contains(3));
  EXPECT_FALSE(host.bodies.contains(2));
  ui.mouse_up(0);
  ui.frame(std::ref(host));
  EXPECT_FALSE(host.last.changed);
}

TEST(TilesWidget, SeparatorDragResizesWithinTheMinimumSize) {
  HeadlessUi ui;
  Host host("H[1,2]");
  ui.frame(std::ref(host));
  const float gap_x = host.rect(1).Max.x;  // the gap starts where the first pane ends
  // Grabbed 3 points off the line, over pane 2's button: the boundary keeps that offset
  // from the pointer, and the separator, not the button, takes the press.
  drag(ui, {gap_x + 3, 8}, {gap_x + 103, 8}, host);
  EXPECT_NEAR(host.rect(1).GetWidth(), gap_x + 100, 0.6);
  EXPECT_TRUE(host.changed_ever);
  EXPECT_EQ(host.buttons_pressed[2], 0);
  ui.click(host.rect(2).Min + ImVec2(10, 8), std::ref(host));  // away from the line it works
  EXPECT_EQ(host.buttons_pressed[2], 1);

  drag(ui, {host.rect(1).Max.x, 300}, {5, 300}, host);
  EXPECT_FLOAT_EQ(host.rect(1).GetWidth(), 32);
  drag(ui, {host.rect(1).Max.x, 300}, {799, 300}, host);
  EXPECT_FLOAT_EQ(host.rect(2).GetWidth(), 32);
  EXPECT_FLOAT_EQ(host.rect(2).Max.x, 800);
}

TEST(TilesWidget, GridSeparatorsResizeColumnsAndRows) {
  HeadlessUi ui;
  Host host("G[1,2,3,4]");
  ui.frame(std::ref(host));
  const float row_gap = host.rect(1).Max.y;
  drag(ui, {200, row_gap}, {200, row_gap - 100}, host);
  EXPECT_NEAR(host.rect(1).GetHeight(), row_gap - 100, 0.6);
  EXPECT_NEAR(host.rect(2).GetHeight(), row_gap - 100, 0.6);  // the whole row
  EXPECT_FLOAT_EQ(host.rect(4).Max.y, 600);
}

TEST(TilesWidget, TabDraggedOntoAPaneCentreOrEdge) {
  struct Case {
    ImVec2 at;  // where in pane 1, as fractions of its rectangle
    const char* after;
  };
  const Case cases[] = {
      {{0.5f, 0.5f}, "H[T[1,3*],2]"},
      {{0.9f, 0.5f}, "H[1,3,2]"},
      {{0.5f, 0.95f}, "H[V[1,3],2]"},
      {{0.05f, 0.5f}, "H[3,1,2]"},
  };
  for (const Case& c : cases) {
    HeadlessUi ui;
    Host host("H[1,T[2,3*]]");
    ui.frame(std::ref(host));
    const ImRect one = host.rect(1);
    drag(ui, tab_centre(ui, host, 3, 1), one.Min + one.GetSize() * c.at, host);
    EXPECT_EQ(tree_text(host.tree), c.after) << c.at.x << "," << c.at.y;
    EXPECT_FALSE(host.last.dragging);
    EXPECT_TRUE(host.changed_ever);
  }
}

TEST(TilesWidget, DragShowsAPreviewOnlyWhereTheDropWouldChangeSomething) {
  HeadlessUi ui;
  Host host("H[1,T[2,3]]");
  ui.frame(std::ref(host));
  const ImU32 preview = to_im_u32(scaled(current_palette().accent, 0.25f));
  const ImVec2 tab2 = tab_centre(ui, host, 2, 0);
  ui.mouse_move(tab2);
  ui.frame(std::ref(host));
  ui.mouse_down(0);
  ui.frame(std::ref(host));
  ui.mouse_move(host.rect(1).GetCenter());
  ui.frame(std::ref(host));
  EXPECT_TRUE(host.last.dragging);
  EXPECT_GT(ui.count_vertices(preview, host.rect(1)), 0u);

  // Over its own group's centre the drop would do nothing: no preview, and none on release.
  ui.mouse_move(host.rect(2).GetCenter());
  ui.frame(std::ref(host));
  EXPECT_EQ(ui.count_vertices(preview), 0u);
  ui.mouse_up(0);
  ui.frame(std::ref(host));
  EXPECT_EQ(tree_text(host.tree), "H[1,T[2*,3]]");
  EXPECT_FALSE(host.last.dragging);

  // Released outside the area: the drag is dropped, the tree unchanged.
  ui.mouse_move(tab2);
  ui.frame(std::ref(host));
  ui.mouse_down(0);
  ui.frame(std::ref(host));
  ui.mouse_move({900, 700});
  ui.frame(std::ref(host));
  ui.mouse_up(0);
  ui.frame(std::ref(host));
  EXPECT_EQ(tree_text(host.tree), "H[1,T[2*,3]]");
  EXPECT_FALSE(host.tree.drag);
}

TEST(TilesWidget, FirstDrawTidiesAndReportsTheChange) {
  HeadlessUi ui;
  Host host("G[7]");
  ui.frame(std::ref(host));
  EXPECT_TRUE(host.last.changed);
  EXPECT_EQ(tree_text(host.tree), "7");
  EXPECT_TRUE(same(host.bodies.at(7), kArea));
  ui.frame(std::ref(host));
  EXPECT_FALSE(host.last.changed);

  Host empty("");
  ui.frame(std::ref(empty));
  EXPECT_TRUE(empty.bodies.empty());
  EXPECT_FALSE(empty.last.changed);
}

TEST(TilesWidget, SizesAreInPointsUnderTheZoom) {
  HeadlessUi ui(Settings{.scale = 2.0f});
  TileMetrics m;
  ui.frame([&] { m = tile_metrics({}); });
  EXPECT_FLOAT_EQ(m.tab_bar_height, 48);
  EXPECT_FLOAT_EQ(m.gap, 2);
  EXPECT_FLOAT_EQ(m.min_size, 64);
  EXPECT_FLOAT_EQ(m.tab_title_spacing, 16);
}

TEST(CenteredHint, LabelSitsInTheMiddleOfTheWholeArea) {
  HeadlessUi ui;
  const ImRect area({100, 50}, {700, 450});
  ui.frame([&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({800, 600});
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::TextUnformatted("above");  // what came before does not shift the hint
    centered_hint(area, "No data.  “Open file…” at the top left.");
    ImGui::End();
  });
  const ImU32 text = to_im_u32(current_palette().text);
  ImVec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (const auto& d : ui.draws()) {
    for (const auto& v : d.vertices) {
      if (v.col != text || !area.Contains(v.pos)) continue;
      lo = ImMin(lo, v.pos);
      hi = ImMax(hi, v.pos);
    }
  }
  ASSERT_LT(lo.x, hi.x);
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 400, 3);
  EXPECT_NEAR((lo.y + hi.y) * 0.5f, 250, 3);
}

}  // namespace
}  // namespace vexo::fw
