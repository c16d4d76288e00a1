// A video view in panes from wide to narrow: its close control stays inside the pane and
// answers, and no text of its rows is cut by the pane's edge (a text is whole or left out).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/testing/drawn_shapes.h"
#include "video_view/pane_rig.h"

namespace vexo {
namespace {

using testing::PaneHost;
using testing::still_player;

// Glyph triangles with a corner outside the clip rectangle they were drawn under: the
// visible part of a cut text.
std::vector<ImRect> cut_glyphs(fw::testing::HeadlessUi& ui) {
  std::vector<ImRect> out;
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  for (const fw::testing::DrawnCommand& d : ui.draws()) {
    if (d.texture != atlas.TexID) continue;  // icons are pictures of their own
    for (std::size_t i = 0; i + 2 < d.vertices.size(); i += 3) {
      ImRect r{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
      bool glyph = true;
      for (int k = 0; k < 3; ++k) {
        const ImDrawVert& v = d.vertices[i + k];
        glyph = glyph && !(v.uv.x == atlas.TexUvWhitePixel.x && v.uv.y == atlas.TexUvWhitePixel.y);
        for (const ImVec4& line : atlas.TexUvLines) {
          glyph = glyph && !(v.uv.x == line.x && v.uv.y == line.y) &&
                  !(v.uv.x == line.z && v.uv.y == line.w);
        }
        r.Add(v.pos);
      }
      if (glyph && (r.Min.x < d.clip.x - 0.01f || r.Max.x > d.clip.z + 0.01f)) out.push_back(r);
    }
  }
  return out;
}

// The view as a tile draws it: in a borderless child, whose content reaches its clip edge.
struct TileHost : PaneHost {
  float width;
  explicit TileHost(float w) : PaneHost({1200, 500}), width(w) {}
  void view() override {
    if (ImGui::BeginChild("tile", {width, 460}, false)) PaneHost::view();
    ImGui::EndChild();
  }
  ImGuiID tile_item(std::string_view label) const {
    const std::string scope = "video_pane" + std::to_string(view_id);
    return testing::window_item_id(testing::find_window_by_part("pane_host/tile"),
                                   {std::string_view(scope), label});
  }
};

TEST(PaneFit, TheCloseControlAnswersAndNoTextIsCutFromWideToNarrowPanes) {
  // A tile of the central area alone, two and three side by side, and narrower.
  for (const float width : {980.0f, 490.0f, 326.0f, 200.0f}) {
    for (const bool spherical : {false, true}) {
      SCOPED_TRACE(::testing::Message() << width << (spherical ? " 360" : " flat"));
      TileHost h(width);
      h.window.spherical = spherical;
      h.window.player.emplace(still_player(12.1));
      h.first_view().view_frame_time_s = 3.25;
      h.ui.frames(2, h.body);
      for (const ImRect& r : cut_glyphs(h.ui)) {
        ADD_FAILURE() << "glyph cut at " << r.Min.x << "," << r.Min.y << ".." << r.Max.x;
      }
      const std::optional<ImVec2> cross = testing::point_on_item_rightwards(
          h.ui, h.body, h.tile_item("video_close_view"), {1.0f, h.row_middle(0)}, width, 2.0f);
      ASSERT_TRUE(cross);
      EXPECT_LT(cross->x, width);
      h.ui.click(*cross, h.body);
      EXPECT_EQ(h.action, VideoPaneAction::CloseView);
    }
  }
}

TEST(PaneFit, PlaysHoverTextGoesOnceItIsDisabled) {
  PaneHost h;
  h.ui.frame(h.body);
  const std::optional<ImVec2> play = h.find_on_row(0, h.pane_item("video_play"));
  ASSERT_TRUE(play);
  EXPECT_TRUE(testing::active_window_with("##Tooltip"));
  h.ui.click(*play, h.body);
  h.ui.frames(2, h.body);
  ASSERT_TRUE(h.window.playing);
  EXPECT_FALSE(testing::active_window_with("##Tooltip"));
}

}  // namespace
}  // namespace vexo
