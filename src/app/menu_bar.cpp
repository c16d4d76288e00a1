#include "app/menu_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>

#include "VexoFramework/widgets/segmented_choice.h"
#include "app/menu_bodies.h"
#include "windows/i18n.h"

namespace vexo {

namespace {

void mode_selector(AppState& state) {
  std::uint8_t mode = state.compare.compare_mode ? 1 : 0;
  const std::array<fw::SegmentOption, 2> options = {
      fw::SegmentOption{0, translate("Brut", "Raw")},
      fw::SegmentOption{1, translate("Comparaison", "Compare")}};
  if (fw::segmented_choice(mode, options)) set_compare_mode(state, mode == 1);
}

}  // namespace

void menu_bar(AppState& state, bool session_loaded, bool has_position) {
  // The toolkit's menu-bar look inside an ordinary panel: items flow left to right, and while
  // the window counts as appending to a menu bar the menus open below the panel rather than
  // beside it (the toolkit places them by that flag alone).
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const ImGuiLayoutType layout = window->DC.LayoutType;
  const bool appending = window->DC.MenuBarAppending;
  window->DC.LayoutType = ImGuiLayoutType_Horizontal;
  window->DC.MenuBarAppending = true;
  ImGui::BeginGroup();
  ImGui::AlignTextToFramePadding();

  if (ImGui::BeginMenu(translate("Fichier", "File"))) {
    file_menu(state, session_loaded);
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu(translate("Séance", "Session"))) {
    session_menu(state, session_loaded);
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu(translate("Canaux", "Channels"))) {
    channels_menu(state, session_loaded, has_position);
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu(translate("Fenêtres", "Windows"))) {
    windows_menu(state, session_loaded);
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu(translate("Affichage", "Display"))) {
    display_menu(state, session_loaded);
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu(translate("Aide", "Help"))) {
    help_menu(state);
    ImGui::EndMenu();
  }
  if (session_loaded) {
    ImGui::Separator();
    mode_selector(state);
  }

  // Back to the panel's own layout before the group ends, so what follows starts a new line.
  window->DC.LayoutType = layout;
  window->DC.MenuBarAppending = appending;
  ImGui::EndGroup();
}

}  // namespace vexo
