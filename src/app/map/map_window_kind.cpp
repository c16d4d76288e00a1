// The GPS map as a pane: at most one per tab, the live map under its own title row, as a
// tile or in a floating window of its own.

#include <utility>

#include "map_view/gps_map_window.h"
#include "map_view/map_view.h"
#include "session/comparison/comparison_state.h"
#include "session/layout/central_panes.h"
#include "session/loading/loaded_session.h"
#include "session/map/map_window_records.h"
#include "session/view/view_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

// Empty without a map or a data set to show. Floating, its Maximise is the window's own,
// which the host applies at its next frame.
void map_draw_window(KindState& state, const FrameContext& frame, std::uint64_t, PaneActions&) {
  const LoadedSession& loaded = state.loaded;
  const Dataset* ds = shown_dataset(loaded);
  if (!state.view.map_state || !ds) return;
  map_view_ui(*state.view.map_state, frame, *ds, map_time(loaded, state.compare, frame.cursor_s));
}

void map_draw(KindState& state, const FrameContext& frame, std::uint64_t id, PaneActions& actions) {
  map_draw_window(state, frame, id, actions);
  // The map's own Maximise is the pane's here, never left over for a later floating window.
  if (state.view.map_state && shown_dataset(state.loaded) &&
      std::exchange(state.view.map_state->maximize_request, false)) {
    actions.maximize = PaneRef{kPaneMap, 0};
  }
}

std::string map_window_name(const KindReads& state, std::uint64_t) {
  return state.view.map_state ? gps_map_window_name(*state.view.map_state) : std::string();
}

}  // namespace

WindowKind map_window_kind() {
  WindowKind k = map_window_records();
  k.floating = kGpsMapWindowFrame;
  k.window_name = map_window_name;
  k.draw = map_draw;
  k.draw_window = map_draw_window;
  k.menu = map_window_menu_items();
  return k;
}

}  // namespace vexo
