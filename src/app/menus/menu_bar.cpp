#include "app/menus/menu_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <optional>
#include <utility>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/segmented_choice.h"
#include "app/commands/compare_mode.h"
#include "app/laps/lap_selector.h"
#include "app/menus/menu_bodies.h"
#include "app/menus/menu_titles.h"
#include "i18n/i18n.h"
#include "session/analysis/analysis_settings.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/prefs/preference_state.h"
#include "session/shell/command_state.h"
#include "session/shell/kind_state.h"

namespace vexo {

namespace {

// The least room the lap selector is given beside its label: about two lap buttons, so that
// it scrolls through a useful window rather than a sliver.
constexpr float kLapSelectorLeast = 64.0f;

std::array<fw::SegmentOption, 2> mode_options() {
  return {fw::SegmentOption{0, translate("Brut", "Raw")},
          fw::SegmentOption{1, translate("Comparaison", "Compare")}};
}

// The mode chosen this frame, if the user switched.
std::optional<bool> mode_selector(const Comparison& compare) {
  std::uint8_t mode = compare.compare_mode ? 1 : 0;
  if (fw::segmented_choice(mode, mode_options())) return mode == 1;
  return std::nullopt;
}

// The bar's items flow onto a further row of the bar when the window is too narrow for them
// on one: every menu and control stays on screen instead of past the right edge. True when
// the item of that width starts a row (nothing to separate it from then); an item already at
// the start of a row stays there, whatever its width.
bool starts_row(float width) {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float line_start = window->Pos.x + window->DC.Indent.x + window->DC.ColumnsOffset.x;
  const float right = window->ContentRegionRect.Max.x;
  if (window->DC.CursorPos.x <= line_start + 0.5f) return true;
  if (window->DC.CursorPos.x + width <= right) return false;
  ImGui::NewLine();
  ImGui::AlignTextToFramePadding();
  return true;
}

// A title's footprint in the bar: its text and the highlight's half spacing on each side.
bool bar_menu_in_row(const char* title) {
  starts_row(ImGui::CalcTextSize(title, nullptr, true).x + ImGui::GetStyle().ItemSpacing.x);
  return bar_menu(title);
}

// The width of a separator of the bar with the spacing after it.
float separator_width() {
  return 1.0f + ImGui::GetStyle().ItemSpacing.x;
}

}  // namespace

std::optional<CommandRequest> menu_bar(KindState& state, bool session_loaded, bool has_position) {
  // The toolkit's menu-bar look inside an ordinary panel: items flow left to right, and while
  // the window counts as appending to a menu bar the menus open below the panel rather than
  // beside it (the toolkit places them by that flag alone).
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return std::nullopt;
  const ImGuiLayoutType layout = window->DC.LayoutType;
  const bool appending = window->DC.MenuBarAppending;
  window->DC.LayoutType = ImGuiLayoutType_Horizontal;
  window->DC.MenuBarAppending = true;
  ImGui::BeginGroup();
  ImGui::AlignTextToFramePadding();

  // What the rows' rules read, told whether a session and a position pair exist.
  CommandState commands = command_state(kind_reads(state));
  commands.session_loaded = session_loaded;
  commands.has_position = has_position;
  bool open = false;
  std::optional<CommandRequest> asked;
  if (bar_menu_in_row(translate("Fichier", "File"))) {
    open = true;
    if (auto r = file_menu(commands)) asked = std::move(r);
    ImGui::EndMenu();
  }
  if (bar_menu_in_row(translate("Séance", "Session"))) {
    open = true;
    if (auto r = session_menu(commands)) asked = std::move(r);
    ImGui::EndMenu();
  }
  if (bar_menu_in_row(translate("Canaux", "Channels"))) {
    open = true;
    if (auto r = channels_menu(commands, state.analysis.analyseur)) asked = std::move(r);
    ImGui::EndMenu();
  }
  if (bar_menu_in_row(translate("Fenêtres", "Windows"))) {
    open = true;
    if (auto r = windows_menu(state.kinds, commands)) asked = std::move(r);
    ImGui::EndMenu();
  }
  if (bar_menu_in_row(translate("Affichage", "Display"))) {
    open = true;
    if (auto r = display_menu(commands, state.prefs.user.appearance)) asked = std::move(r);
    ImGui::EndMenu();
  }
  if (bar_menu_in_row(translate("Aide", "Help"))) {
    open = true;
    if (auto r = help_menu(commands)) asked = std::move(r);
    ImGui::EndMenu();
  }
  close_bar_menu_on_escape(open);
  if (session_loaded) {
    if (!starts_row(separator_width() + fw::segmented_choice_width(mode_options())))
      ImGui::Separator();
    if (const auto compare = mode_selector(state.compare)) {
      set_compare_mode(state.loaded, state.compare, *compare);
    }
    // Read after the mode selector, so a switch to Raw shows the laps in the same frame.
    const LoadedSession& loaded = state.loaded;
    if (!loaded.session_laps.empty() && !state.compare.compare_mode) {
      const char* label = translate("Tours :", "Laps:");
      const float readout = separator_width() + ImGui::CalcTextSize(label).x +
                            ImGui::GetStyle().ItemSpacing.x + fw::pt(kLapSelectorLeast);
      if (!starts_row(readout)) ImGui::Separator();
      ImGui::TextUnformatted(label);
      const LapSelectorOutcome outcome =
          lap_selector(loaded.session_laps, loaded.selected_laps, loaded.lap_marks);
      apply_lap_selector_outcome(state.loaded, outcome);
    }
  }

  // Back to the panel's own layout before the group ends, so what follows starts a new line.
  window->DC.LayoutType = layout;
  window->DC.MenuBarAppending = appending;
  ImGui::EndGroup();
  return asked;
}

}  // namespace vexo
