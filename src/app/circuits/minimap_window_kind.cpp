// The circuit miniature: a window of its own in either arrangement, over a session or none,
// placed by its own corner rule and styled after its mode; its Windows-menu row is the menu's.

#include <utility>

#include "app/circuits/minimap_inputs.h"
#include "map_view/minimap_window.h"
#include "session/analysis/analysis_settings.h"
#include "session/circuits/minimap_records.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

ImRect area_of(const ScreenRect& area) {
  return ImRect(area.left, area.top, area.left + area.width, area.top + area.height);
}

std::string minimap_title_name(const KindReads& state, std::uint64_t) {
  return minimap_window_name(state.analysis.minimap);
}

// The track follows the session and the channels the cars are looked up on.
int minimap_before_begin(KindState& state, std::uint64_t, const ScreenRect& area,
                         PushedStyle& pushed) {
  MinimapState& mini = state.analysis.minimap;
  const Dataset* session = minimap_session(state.loaded);
  const auto [lat, lng] = minimap_channel_names(state.view, session);
  refresh_minimap_track(mini, session, lat, lng);
  return place_minimap_window(mini, area_of(area), pushed);
}

void minimap_draw(KindState& state, const FrameContext&, std::uint64_t, PaneActions&) {
  MinimapState& mini = state.analysis.minimap;
  const auto [lat, lng] = minimap_channel_names(state.view, minimap_session(state.loaded));
  mini.clicks =
      minimap_window_contents(mini, minimap_markers(state.loaded, state.compare, lat, lng));
}

std::optional<double> minimap_after_end(KindState& state, std::uint64_t, const ScreenRect& area,
                                        const std::optional<std::array<float, 4>>& shown,
                                        FrameClock::time_point now) {
  MinimapState& mini = state.analysis.minimap;
  std::optional<ImRect> outer;
  if (shown) outer = ImRect((*shown)[0], (*shown)[1], (*shown)[2], (*shown)[3]);
  return finish_minimap_frame(mini, area_of(area), outer, std::exchange(mini.clicks, {}), now);
}

}  // namespace

WindowKind minimap_window_kind() {
  WindowKind k = minimap_records();
  k.floating = kMinimapWindowFrame;
  k.framing = FramingHooks{.before_begin = minimap_before_begin, .after_end = minimap_after_end};
  k.window_name = minimap_title_name;
  k.draw = minimap_draw;
  return k;
}

}  // namespace vexo
