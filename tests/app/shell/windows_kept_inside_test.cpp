// The dialogs and floating windows of the main window stay inside it when it shrinks: a
// window left where the larger window had room would cross the new edges, or lie wholly
// past them out of reach.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// The top-level windows the last frame drew, without popups, tooltips and panels.
std::vector<ImGuiWindow*> shown_floating_windows() {
  std::vector<ImGuiWindow*> out;
  for (ImGuiWindow* w : GImGui->Windows) {
    if (!w->WasActive || w->Hidden || (w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
    if (w->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) continue;
    if (w->Flags & ImGuiWindowFlags_NoMove) continue;  // the panels around the central area
    out.push_back(w);
  }
  return out;
}

TEST(WindowsKeptInside, DialogsComeBackInsideWhenTheMainWindowShrinks) {
  ScopedLang lang(Lang::Fr);
  testing::TempHome home;
  fw::testing::HeadlessUi ui({}, {1200, 800});
  AppState s = testing::started_app();
  s.loaded.session = testing::small_session(200, {"rpm", "speed"});
  s.dialogs.circuits_window_open = true;
  s.dialogs.georef_open = true;
  s.dialogs.merge.open = true;
  s.dialogs.aliases_open = true;
  s.dialogs.quit_dialog.open = true;
  auto frame = [&] { app_update(s); };
  ui.frames(3, frame);
  std::vector<std::string> names;
  for (ImGuiWindow* w : shown_floating_windows()) names.push_back(w->Name);
  ASSERT_GE(names.size(), 5u);
  // Each one pushed to the lower right of the large window, partly past where the small
  // one ends.
  ui.frame([&] {
    for (const std::string& n : names) ImGui::SetWindowPos(n.c_str(), {700, 450});
    app_update(s);
  });

  ImGui::GetIO().DisplaySize = {600, 500};
  ui.frames(3, frame);
  const ImRect display({0, 0}, {600, 500});
  std::size_t checked = 0;
  for (ImGuiWindow* w : shown_floating_windows()) {
    SCOPED_TRACE(w->Name);
    EXPECT_TRUE(display.Contains(w->Rect()))
        << w->Pos.x << "," << w->Pos.y << " " << w->Size.x << "×" << w->Size.y;
    ++checked;
  }
  EXPECT_EQ(checked, names.size());
}

}  // namespace
}  // namespace vexo
