// One pane per plot window of the active tab, named by its title.

#include "session/plots/plot_window_records.h"

#include <algorithm>

#include "session/layout/layout_apply.h"
#include "session/layout/layout_capture.h"
#include "session/view/view_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

// The return type follows the constness of the list, so readers get a const pointer and the others
// a mutable one. The pointer goes into the vector and holds only until windows are added or
// erased; an unknown id gives null.
template <class Windows>
auto find_window(Windows& windows, std::uint64_t id) -> decltype(&windows.front()) {
  const auto it =
      std::find_if(windows.begin(), windows.end(), [&](const PlotWindow& w) { return w.id == id; });
  return it == windows.end() ? nullptr : &*it;
}

// Lists closed windows too, until they are dropped.
void plot_list_panes(const KindReads& state, std::vector<PaneRef>& out) {
  for (const PlotWindow& w : state.view.windows) out.push_back(PaneRef{kPanePlot, w.id});
}

std::string plot_title(const KindReads& state, std::uint64_t id) {
  const PlotWindow* w = find_window(state.view.windows, id);
  return w ? w->title : std::string();
}

// Only lowers the flag: the window stays in the list, and pointers to it stay good, until
// plot_drop_closed erases it.
void plot_close(KindState& state, std::uint64_t id) {
  if (PlotWindow* w = find_window(state.view.windows, id)) w->open = false;
}

// Hands out pointers to the window's own fields, so the caller's changes land in the window
// itself. They must not be kept past a change of the window list.
std::optional<FloatingPlaceOf> plot_floating_place(KindState& state, std::uint64_t id) {
  PlotWindow* w = find_window(state.view.windows, id);
  if (!w || !w->open) return std::nullopt;
  return FloatingPlaceOf{&w->current_rect, &w->restore_rect, &w->placement, &w->maximize_request};
}

// A window closed by its title row, or through its kind, leaves the tab.
void plot_drop_closed(KindState& state) {
  std::erase_if(state.view.windows, [](const PlotWindow& w) { return !w.open; });
}

std::optional<RelativeRect> plot_saved_place(const KindReads& state, std::uint64_t id) {
  const PlotWindow* w = find_window(state.view.windows, id);
  return w ? w->current_rect : std::nullopt;
}

// Tiled, the rectangles saved are the panes' shares of the area, so a dragged separator
// changes what is saved.
void plot_capture(const Dataset& session, const TabPanesOf& tab, const TilePlaceOf& place,
                  TabConfig& out) {
  // Record i belongs to window i; records left over from a longer list are cut off here.
  out.windows.resize(tab.windows.size());
  for (std::size_t i = 0; i < tab.windows.size(); ++i) {
    window_config_into(out.windows[i], session, tab.windows[i]);
    // Without a place function, or when it has no answer for this pane, the rectangle stays as
    // window_config_into left it.
    if (!place) continue;
    if (auto r = place(PaneRef{kPanePlot, tab.windows[i].id})) out.windows[i].rect = r;
  }
}

// Appends to the tab's windows without clearing them, in the order of the records. A record that
// yields no window is skipped and the rest still load. The one counter goes through every call.
void plot_apply(const Dataset& session, const TabConfig& config, std::uint64_t& counter,
                PanelTab& out) {
  for (const WindowConfig& c : config.windows) {
    if (auto window = plot_window_from_config(session, counter, c)) {
      out.windows.push_back(std::move(*window));
    }
  }
}

}  // namespace

// Fills the table through which the plot windows are reached as a kind. The id set here is the one
// plot_list_panes and plot_capture put in their pane references, so they must stay the same.
WindowKind plot_window_records() {
  WindowKind k;
  k.id = kPanePlot;
  k.presets = preset_bit(LayoutPreset::Graphs) | preset_bit(LayoutPreset::VideoGraphs);
  k.arrangements = kArrangeTile | kArrangeFloating;
  k.list_panes = plot_list_panes;
  k.title = plot_title;
  k.floating_place = plot_floating_place;
  k.close = plot_close;
  k.drop_closed = plot_drop_closed;
  k.saved_place = plot_saved_place;
  k.capture = plot_capture;
  k.apply = plot_apply;
  return k;
}

}  // namespace vexo
