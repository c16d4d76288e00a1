// The plot windows as panes: one per window of the active tab, under its title row, or each
// in a floating window of its own.

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

#include "plot_view/common/plot_host.h"
#include "plot_view/common/title_rows.h"
#include "session/loading/loaded_session.h"
#include "session/plots/plot_window_records.h"
#include "session/view/view_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

// Finds a window of the view by its id, or null when none has it. The pointer goes into the vector
// itself, so it must not be kept across a change to the list.
PlotWindow* live_window(ViewState& view, std::uint64_t id) {
  const auto it = std::find_if(view.windows.begin(), view.windows.end(),
                               [&](const PlotWindow& w) { return w.id == id; });
  return it == view.windows.end() ? nullptr : &*it;
}

void plot_draw(KindState& state, const FrameContext& frame, std::uint64_t id,
               PaneActions& actions) {
  ViewState& view = state.view;
  bool close = false;
  tile_plot_title_row(view.windows, id, close);
  ImGui::Separator();
  // The lookup comes after the title row, which is handed the whole list, so no pointer into the
  // list is held across that call.
  if (PlotWindow* w = live_window(view, id)) {
    if (const Dataset* ds = shown_dataset(state.loaded)) {
      // The cursor request is written only when this plot moved it, so a plot that did not leaves
      // an earlier request standing.
      if (auto moved = plot_pane_ui(*w, frame, *ds, &view.decimation_share, &view.frame_copies))
        actions.cursor = moved;
    }
  }
  // Closing is only queued here, after the body is drawn, so the list is not shortened while it is
  // in use.
  if (close) actions.close.push_back(PaneRef{kPanePlot, id});
}

// Its own title row closes it: the tab drops it once every window was drawn.
void plot_draw_window(KindState& state, const FrameContext& frame, std::uint64_t id,
                      PaneActions& actions) {
  ViewState& view = state.view;
  PlotWindow* w = live_window(view, id);
  const Dataset* ds = shown_dataset(state.loaded);
  if (!w || !ds) return;
  if (auto moved = plot_window_contents(*w, frame, *ds, &view.decimation_share, &view.frame_copies))
    actions.cursor = moved;
}

std::string plot_window_name_of(const KindReads& state, std::uint64_t id) {
  const auto it = std::find_if(state.view.windows.begin(), state.view.windows.end(),
                               [&](const PlotWindow& w) { return w.id == id; });
  // An id with no window still gets a usable name: 7 gives "###plot_window7", where ImGui takes
  // the identity from "###" on and shows no title text.
  return it == state.view.windows.end() ? fmt::format("###plot_window{}", id)
                                        : plot_window_name(*it);
}

}  // namespace

WindowKind plot_window_kind() {
  // The records come first and the drawing side is added on top, so a field not set here keeps its
  // value from the records.
  WindowKind k = plot_window_records();
  k.floating = kPlotWindowFrame;
  k.window_name = plot_window_name_of;
  k.draw = plot_draw;
  k.draw_window = plot_draw_window;
  k.menu = plot_window_menu_items();
  return k;
}

}  // namespace vexo
