// The plot windows as panes: one per window of the active tab, under its title row.

#include <imgui.h>

#include <algorithm>

#include "app/layout/plot_panes.h"
#include "plot_view/common/title_rows.h"
#include "session/layout/window_kinds.h"
#include "session/plots/plot_window_records.h"
#include "session/shell/app_state.h"

namespace vexo {

namespace {

void plot_draw(AppState& state, const FrameContext& frame, std::uint64_t id, PaneActions& actions) {
  ViewState& view = state.view;
  bool close = false;
  tile_plot_title_row(view.windows, id, close);
  ImGui::Separator();
  const auto it = std::find_if(view.windows.begin(), view.windows.end(),
                               [&](const PlotWindow& w) { return w.id == id; });
  if (it != view.windows.end()) {
    if (const Dataset* ds = shown_dataset(state.loaded)) {
      if (auto moved = show_plot_tile(*it, frame, *ds, view.decimation_share, view.frame_copies))
        actions.cursor = moved;
    }
  }
  if (close) actions.close.push_back(PaneRef{kPanePlot, id});
}

}  // namespace

WindowKind plot_window_kind() {
  WindowKind k = plot_window_records();
  k.draw = plot_draw;
  k.menu = plot_window_menu_items();
  return k;
}

}  // namespace vexo
