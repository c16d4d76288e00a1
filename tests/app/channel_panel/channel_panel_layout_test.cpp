// The channel panel at its default width: no text runs out of the panel or under the list's
// scroll bar; a hint too long for one line goes over several, and a name cut to fit shows
// whole in its tooltip.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "VexoFramework/context.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/theme.h"
#include "app/channel_panel/channel_panel.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "i18n/i18n.h"
#include "session/shell/channel_change_targets.h"
#include "session/view/tabs.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

constexpr const char* kPanel = "narrow_list";

std::function<void()> panel(AppState& state, float width = 220) {
  return [&state, width] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({width, 320});
    // The side panel's margins, and no border: its anti-aliased lines would read as text.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {12, 10});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(kPanel, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
    apply_channel_changes(
        channel_change_targets(state),
        apply_channel_panel_actions(state.loaded, state.view, state.dialogs.virtual_channels,
                                    state.channel_list,
                                    channel_list_body(state.loaded, state.channel_list)));
    ImGui::End();
    ImGui::PopStyleVar(2);
  };
}

AppState panel_state(const std::vector<std::string>& channels) {
  AppState s;
  s.loaded.session = testing::small_session(50, channels);
  s.view.tabs.push_back(new_panel_tab("Panneau 1"));
  return s;
}

std::vector<std::string> long_names(std::size_t n) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < n; ++i) {
    names.push_back(fmt::format("brake_pressure_front_left_wheel_sensor_{}", i));
  }
  return names;
}

// Text vertices (everything but fills, which use the white pixel) inside the rectangle,
// less those of the glyph at `skip_uv`.
std::vector<ImVec2> glyph_vertices(const HeadlessUi& ui, const ImRect& within,
                                   const ImRect* skip_uv = nullptr) {
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  std::vector<ImVec2> out;
  for (const fw::testing::DrawnCommand& d : ui.draws()) {
    for (const ImDrawVert& v : d.vertices) {
      if (v.uv.x == white.x && v.uv.y == white.y) continue;
      if (skip_uv && skip_uv->Contains(v.uv)) continue;
      if (within.Contains(v.pos)) out.push_back(v.pos);
    }
  }
  return out;
}

// The same without the middle dot that joins the hint's parts on one line.
std::size_t glyph_vertices_but_dots(const HeadlessUi& ui, const ImRect& within) {
  const ImFontGlyph* dot = fw::font(fw::context().text_styles.body)->FindGlyph(U'·');
  const ImRect dot_uv(dot->U0, dot->V0, dot->U1 + 1e-6f, dot->V1 + 1e-6f);  // corners included
  return glyph_vertices(ui, within, &dot_uv).size();
}

float rightmost(const std::vector<ImVec2>& points) {
  float right = -FLT_MAX;
  for (const ImVec2& p : points) right = std::max(right, p.x);
  return right;
}

TEST(ChannelPanelLayout, TextStaysInsideThePanelAndLeftOfTheScrollBar) {
  const struct {
    Lang lang;
    std::vector<std::string> channels;
  } cases[] = {
      {Lang::En, long_names(40)},
      {Lang::Fr, long_names(40)},
      {Lang::En, {"rpm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.channels.size() << " channels, english " << (c.lang == Lang::En));
    ScopedLang lang(c.lang);
    HeadlessUi ui;
    AppState s = panel_state(c.channels);
    ui.frames(2, panel(s));
    const ImRect whole = ui.window_rect(kPanel);
    const ImRect rows = ui.child_rect("vexo_channel_rows");
    ASSERT_GT(rows.GetWidth(), 0.0f);
    const float scroll_bar = c.channels.size() > 1 ? ImGui::GetStyle().ScrollbarSize : 0.0f;
    EXPECT_LE(rightmost(glyph_vertices(ui, rows)), rows.Max.x - scroll_bar + 0.5f);
    // What lies above the list (title, hint, search row) is wrapped, not clipped: it draws
    // as much text as in a panel wide enough for everything on one line.
    const std::size_t narrow =
        glyph_vertices_but_dots(ui, ImRect(whole.Min, {whole.Max.x, rows.Min.y}));
    ui.frames(2, panel(s, 900));
    const ImRect wide_rows = ui.child_rect("vexo_channel_rows");
    const ImRect wide = ui.window_rect(kPanel);
    EXPECT_EQ(narrow, glyph_vertices_but_dots(ui, ImRect(wide.Min, {wide.Max.x, wide_rows.Min.y})));
  }
}

TEST(ChannelPanelLayout, OnlyACutNameHasAWholeNameTooltip) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  AppState s = panel_state({"rpm", "brake_pressure_front_left_wheel_sensor_with_a_long_name"});
  ui.frames(2, panel(s));
  const std::vector<ImRect> icons = testing::icon_rects(ui, "chart-line");
  ASSERT_EQ(icons.size(), 2u);
  const struct {
    std::size_t row;
    bool tooltip;
  } cases[] = {{0, false}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ui.mouse_move({icons[c.row].Max.x + 10, icons[c.row].GetCenter().y});
    ui.frames(2, panel(s));
    EXPECT_EQ(ui.window_rect("##Tooltip_00").GetWidth() > 0.0f, c.tooltip);
  }
}

}  // namespace
}  // namespace vexo
