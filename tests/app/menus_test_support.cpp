/*
 * Lets menu tests act on what was drawn instead of on widget ids. Icons are found by comparing
 * textures in the last frame's draw commands, and their vertices give the rectangles to click. The
 * frame builders draw the bar or a menu body and run the returned command in the same frame, so a
 * test can read the state straight after a click.
 */
#include "menus_test_support.h"

#include <gtest/gtest.h>

#include "VexoFramework/icons.h"
#include "app/commands/command_run.h"
#include "app/menus/menu_bar.h"
#include "app/menus/menu_bodies.h"
#include "app/shell_test_support.h"
#include "session/shell/command_state.h"
#include "session/shell/kind_state.h"

namespace vexo::testing {

std::vector<ImRect> icon_rects(const fw::testing::HeadlessUi& ui, std::string_view icon,
                               float size) {
  const ImTextureID texture = fw::icon_image(icon, size, fw::Color{255, 255, 255, 255}).texture;
  std::vector<ImRect> out;
  for (const fw::testing::DrawnCommand& d : ui.draws()) {
    if (d.texture != texture) continue;
    // Each icon is six consecutive vertices, two triangles, and the box around them is its
    // rectangle. Icons batched into one command thus come out one by one.
    for (std::size_t v = 0; v + 6 <= d.vertices.size(); v += 6) {
      ImRect r(d.vertices[v].pos, d.vertices[v].pos);
      for (std::size_t k = v; k < v + 6; ++k) r.Add(d.vertices[k].pos);
      out.push_back(r);
    }
  }
  return out;
}

ImVec2 icon_centre(const fw::testing::HeadlessUi& ui, std::string_view icon, float size) {
  const std::vector<ImRect> rects = icon_rects(ui, icon, size);
  EXPECT_FALSE(rects.empty()) << "icon " << icon << " was not drawn";
  // EXPECT does not stop the test, so a missing icon yields a point off the screen, where a click
  // hits nothing.
  return rects.empty() ? ImVec2{-100, -100} : rects.front().GetCenter();
}

std::function<void()> menu_bar_frame(AppState& state) {
  return [&state] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({1280, 60});
    ImGui::Begin("vexo_menu_bar", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
    KindState lent = kind_state(state);
    const auto asked = menu_bar(lent, state.loaded.session.has_value(), false);
    ImGui::End();
    run_command(state, asked);
    testing::apply_channel_step(state);  // what the bar asked for, later in the frame
  };
}

CommandState menu_state(const AppState& state, bool session_loaded, bool has_position) {
  // The two flags override what the state says, so a test can show a menu as loaded without
  // building a session.
  CommandState shown = command_state(state);
  shown.session_loaded = session_loaded;
  shown.has_position = has_position;
  return shown;
}

void run_channels_menu(AppState& state, bool session_loaded, bool has_position) {
  run_command(state, channels_menu(menu_state(state, session_loaded, has_position),
                                   state.analysis.analyseur));
}

void run_windows_menu(AppState& state, bool session_loaded) {
  run_command(state, windows_menu(state.kinds, menu_state(state, session_loaded)));
}

std::function<void()> MenuHost::frame() {
  return [this] {
    // Opened once only: calling OpenPopup on every frame would undo a close made by a row.
    if (first_) ImGui::OpenPopup("menu_host");
    first_ = false;
    ImGui::SetNextWindowPos({100, 100});
    open_ = ImGui::BeginPopup("menu_host");
    if (open_) {
      body_();
      ImGui::EndPopup();
    }
  };
}

}  // namespace vexo::testing
