#include "app/laps/lap_split_windows.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <optional>
#include <span>
#include <string>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/laps/laps_split_window.h"
#include "i18n/i18n.h"
#include "map_model/gps_map_state.h"
#include "session/channel_panel/channel_changes.h"
#include "session/laps/laps.h"
#include "session/laps/split_cuts.h"
#include "session/laps/time_windows_range.h"

namespace vexo {

namespace {

// Where a window of that rectangle stands clear of the hint on the screen: beside the hint's
// row (right, then left) when the screen has room there, else just below it.
ImVec2 clear_of_hint(const ImRect& window, const ImRect& hint, const ImRect& screen) {
  const float gap = fw::pt(8);
  const float width = window.GetWidth();
  if (hint.Max.x + gap + width <= screen.Max.x) return {hint.Max.x + gap, window.Min.y};
  if (hint.Min.x - gap - width >= screen.Min.x) return {hint.Min.x - gap - width, window.Min.y};
  return {window.Min.x, hint.Max.y + gap};
}

// While the map takes the gate's two clicks, its hint row says which point comes next and
// how to cancel: the window that started the drawing moves aside rather than hide it.
void keep_clear_of_gate_hint(const ViewState& view, const char* title) {
  if (!view.map_state || !view.map_state->placing_gate || !view.map_state->gate_hint_rect) return;
  const ImGuiWindow* shown = ImGui::FindWindowByName(title);
  if (!shown) return;
  const std::array<float, 4>& h = *view.map_state->gate_hint_rect;
  const ImRect hint(h[0], h[1], h[2], h[3]);
  if (!shown->Rect().Overlaps(hint)) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImRect screen(vp->WorkPos,
                      {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y});
  ImGui::SetNextWindowPos(clear_of_hint(shown->Rect(), hint, screen), ImGuiCond_Always);
}

// The laps window for one frame over the lap settings; its close button clears `open`.
LapsSplitRequests laps_settings_window(const LoadedSession& loaded, const Comparison& compare,
                                       const ViewState& view, LapConfig& config, bool& open) {
  LapsSplitRequests requests;
  const std::string title =
      fmt::format("{}###vexo_laps_split", translate("Laps (découpe)", "Laps (split)"));
  keep_clear_of_gate_hint(view, title.c_str());
  // The height follows the rows every frame: ticking the trigger or the standing start adds
  // rows above the lap list, which a height fitted once would push out of the window. The
  // width is 430 until the user changes it.
  const ImGuiWindow* shown = ImGui::FindWindowByName(title.c_str());
  ImGui::SetNextWindowSize({shown ? shown->SizeFull.x : fw::pt(430), 0.0f}, ImGuiCond_Always);
  if (fw::begin_dialog(title.c_str(), &open)) {
    requests = laps_split_window(loaded, compare, view, config);
  }
  ImGui::End();
  return requests;
}

// The map takes the two clicks; without one in this tab, one opens on the best pair.
void start_gate_drawing(ViewState& view, const LoadedSession& loaded) {
  if (!view.map_state) view.map_state = new_gps_map_state_auto(*loaded.session, view.map_counter++);
  view.map_state->placing_gate = true;
  view.map_state->pending_gate_point.reset();
}

// True when the cuts were confirmed; a cancel goes back to marking.
bool split_confirm_window(SplitMode& mode) {
  bool open = true, confirm = false, cancel = false;
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, {0.5f, 0.5f});
  const std::string title =
      fmt::format("{}###vexo_split_confirm", translate("Valider la découpe", "Confirm split"));
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                      ImGuiWindowFlags_NoCollapse |
                                      ImGuiWindowFlags_AlwaysAutoResize;
  if (fw::begin_dialog(title.c_str(), &open, kFlags)) {
    split_confirm_body(mode.pending_cuts, confirm, cancel);
  }
  ImGui::End();
  if (confirm) return true;
  if (cancel || !open) {
    // Back to marking: the cuts stay for more L presses, Enter or Escape.
    mode.confirm_requested = false;
  }
  return false;
}

}  // namespace

void split_confirm_body(std::span<const double> pending_cuts, bool& confirm, bool& cancel) {
  ImGui::TextUnformatted(fmt::format("{} {} {}", translate("Appliquer", "Apply"),
                                     pending_cuts.size(),
                                     translate("coupe(s) au fichier ?", "cut(s) to the file?"))
                             .c_str());
  ImGui::Dummy({0, fw::pt(4)});
  for (const double t : pending_cuts) {
    ImGui::TextUnformatted(localize_numbers(fmt::format("• {:.3f} s", t)).c_str());
  }
  ImGui::Separator();
  split_confirm_buttons(confirm, cancel);
}

void split_confirm_buttons(bool& confirm, bool& cancel) {
  if (fw::icon_button("check", translate("Valider", "Apply")).clicked) confirm = true;
  fw::item_tooltip(translate("Entrée", "Enter"));
  ImGui::SameLine();
  if (ImGui::Button(translate("Annuler", "Cancel"))) cancel = true;
}

bool show_lap_split_window(bool& open, LoadedSession& loaded, Comparison& compare, ViewState& view,
                           LapConfig& config, StatusLine& status) {
  if (!open) return false;
  // The standing-start settings are preferences: saved when the frame switched or moved them.
  const std::optional<Lap0Config> lap0_before = config.lap0;
  const LapsSplitRequests requests = laps_settings_window(loaded, compare, view, config, open);
  if (requests.draw_gate) start_gate_drawing(view, loaded);
  if (const auto removed = apply_lap_edits(loaded, requests.lap_edits)) {
    remove_compared_lap(compare, *removed);
    loaded.channel_changes.add(LapViewChanged{});
  }
  if (const std::optional<double>& cut = requests.cut) {
    // Stored with the frame's other edits of the settings: one recomputation for all.
    add_manual_cuts(loaded, compare, view, config, status, std::span<const double>(&*cut, 1));
  } else if (requests.changed) {
    recompute_laps(loaded, compare, view, config);
  }
  if (const std::optional<XRange>& zoom = requests.zoom) {
    set_time_windows_range(view, loaded, zoom->lo, zoom->hi);
  }
  return config.lap0 != lap0_before;
}

void split_confirm_step(LoadedSession& loaded, Comparison& compare, ViewState& view,
                        LapConfig& config, StatusLine& status) {
  if (loaded.split_mode.confirm_requested && split_confirm_window(loaded.split_mode)) {
    apply_pending_cuts(loaded, compare, view, config, status);
  }
}

}  // namespace vexo
