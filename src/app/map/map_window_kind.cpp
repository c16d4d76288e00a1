// The GPS map as a pane: at most one per tab, the live map under its own title row.

#include <utility>

#include "map_view/map_view.h"
#include "session/layout/central_panes.h"
#include "session/layout/window_kinds.h"
#include "session/map/map_window_records.h"
#include "session/shell/app_state.h"

namespace vexo {

namespace {

// Empty without a map or a data set to show.
void map_draw(AppState& state, const FrameContext& frame, std::uint64_t, PaneActions& actions) {
  ViewState& view = state.view;
  const LoadedSession& loaded = state.loaded;
  const Dataset* ds = shown_dataset(loaded);
  if (!view.map_state || !ds) return;
  map_view_ui(*view.map_state, frame, *ds, map_time(loaded, state.compare, frame.cursor_s));
  // The map's own Maximise is the pane's here, never left over for a later floating window.
  if (std::exchange(view.map_state->maximize_request, false)) {
    actions.maximize = PaneRef{kPaneMap, 0};
  }
}

}  // namespace

WindowKind map_window_kind() {
  WindowKind k = map_window_records();
  k.draw = map_draw;
  k.menu = map_window_menu_items();
  return k;
}

}  // namespace vexo
