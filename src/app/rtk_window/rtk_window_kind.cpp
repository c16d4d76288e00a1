// The GPS alignment window: a window of its own in either arrangement, opened from the
// Channels menu while a session is loaded, with no pane and no Windows-menu row. The
// channels a finished run gives are left to the frame's channel step.

#include <imgui.h>
#include <imgui_internal.h>

#include <utility>

#include "VexoFramework/kept_inside.h"
#include "VexoFramework/theme.h"
#include "app/rtk_window/rtk_window.h"
#include "i18n/i18n.h"
#include "session/loading/loaded_session.h"
#include "session/prefs/preference_state.h"
#include "session/rtk/rtk_jobs.h"
#include "session/shell/dialog_states.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

void rtk_windows(const KindReads& state, std::vector<PaneRef>& out) {
  if (state.dialogs.rtk_open && state.loaded.session) out.push_back(PaneRef{kPaneRtk, 0});
}

void rtk_close(KindState& state, std::uint64_t) {
  state.dialogs.rtk_open = false;
}

std::string rtk_title(const KindReads&, std::uint64_t) {
  return translate("Recalage GPS (DGNSS)", "GPS alignment (DGNSS)");
}

constexpr const char* kRtkWindowId = "###vexo_rtk";

std::string rtk_window_name(const KindReads& state, std::uint64_t id) {
  return rtk_title(state, id) + kRtkWindowId;
}

// The height follows the rows, which grow with the table and the summary; the width is 560
// points until the user changes it.
int rtk_before_begin(KindState&, std::uint64_t, const ScreenRect& area, PushedStyle&) {
  const ImGuiWindow* shown = ImGui::FindWindowByName(kRtkWindowId);
  ImGui::SetNextWindowSize({shown ? shown->SizeFull.x : fw::pt(560), 0.0f}, ImGuiCond_Always);
  fw::keep_window_inside(
      kRtkWindowId, ImRect(area.left, area.top, area.left + area.width, area.top + area.height));
  return 0;
}

void rtk_draw(KindState& state, const FrameContext&, std::uint64_t, PaneActions&) {
  LoadedSession& loaded = state.loaded;
  if (!loaded.session) return;
  const rtk::RtkAddresses addresses = rtk_addresses(state.prefs.user);
  auto channels = show_rtk_window(state.dialogs.rtk,
                                  RtkWindowContext{*loaded.session, loaded.serial, addresses});
  if (channels) loaded.channel_changes.add(InstallRtkChannels{std::move(*channels)});
}

}  // namespace

WindowKind rtk_window_kind() {
  WindowKind k;
  k.id = kPaneRtk;
  k.arrangements = kArrangeFloatingOnly;
  k.floating = FloatingFrame{.width = 560.0f, .in_points = true, .places_itself = true};
  k.framing.before_begin = rtk_before_begin;
  k.list_panes = rtk_windows;
  k.close = rtk_close;
  k.title = rtk_title;
  k.window_name = rtk_window_name;
  k.draw = rtk_draw;
  return k;
}

}  // namespace vexo
