#pragma once
// Headless helpers for the menus, the channel list and the dialogs: where an icon was drawn
// (rows are found by their icons, which are textures of their own), and a popup that hosts a
// menu body the way the menu bar does.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string_view>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "session/commands/command_table.h"
#include "session/shell/app_state.h"

namespace vexo::testing {

// The rectangles of every drawing of the icon at that size in the last frame, in draw order.
std::vector<ImRect> icon_rects(const fw::testing::HeadlessUi& ui, std::string_view icon,
                               float size = 14);
// The centre of the first drawing; fails the test when there is none.
ImVec2 icon_centre(const fw::testing::HeadlessUi& ui, std::string_view icon, float size = 14);

// A frame of the menu bar in a 1280 × 60 window "vexo_menu_bar" at the origin, the session
// counted as loaded when the state holds one.
std::function<void()> menu_bar_frame(AppState& state);

// The commands' state as the menu bar hands it to the bodies: the program's, told whether a
// session and a position pair count as there.
CommandState menu_state(const AppState& state, bool session_loaded, bool has_position = false);

// The Channels menu's body as the menu bar draws it, with its command run at once.
void run_channels_menu(AppState& state, bool session_loaded, bool has_position);
// The Windows menu's body the same way.
void run_windows_menu(AppState& state, bool session_loaded);

// A menu body in a popup at (100, 100), opened on the first frame and then left to itself,
// so a row that closes the menu really closes it.
class MenuHost {
 public:
  explicit MenuHost(std::function<void()> body) : body_(std::move(body)) {}
  std::function<void()> frame();
  bool open() const { return open_; }

 private:
  std::function<void()> body_;
  bool first_ = true;
  bool open_ = false;
};

}  // namespace vexo::testing
