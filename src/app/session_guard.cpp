#include "app/session_guard.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "windows/i18n.h"

namespace vexo {

namespace {

std::string current_exception_text() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return translate("Mémoire insuffisante.", "Out of memory.");
  } catch (const std::length_error&) {  // a size read from a file beyond what can be held
    return translate("Mémoire insuffisante.", "Out of memory.");
  } catch (...) {
    return translate("Erreur inattendue.", "Unexpected error.");
  }
}

// The records an install replaces. Taken before it starts: what it drops anyway is moved
// out (no copy of sessions or windows), the settings it edits are copied; putting them back
// only moves, so it cannot fail for lack of memory.
struct InstallSnapshot {
  LoadedSession loaded;
  Comparison compare;
  SessionJobs jobs;
  AnalysisSettings analysis;
  StatusLine status;
  std::vector<PanelTab> tabs;
  std::vector<PlotWindow> windows;
  std::optional<GpsMapState> map_state;
  std::size_t active_tab = 0;
  std::uint32_t map_counter = 0;
  std::uint64_t next_window_id = 1;
  WindowArrangement arrangement = WindowArrangement::Tiles;
  LayoutPreset layout_preset = LayoutPreset::All;
  std::optional<PaneRef> maximized_pane;
  std::optional<PaneRef> focused_pane;
  std::optional<XRange> shared_x_range;
  bool lap_strip_shown = true;
  std::vector<char> last_layout_bytes;
};

InstallSnapshot take_snapshot(AppState& state) {
  InstallSnapshot snap;
  // Copies first: should one fail, nothing has been moved yet.
  snap.analysis = state.analysis;
  snap.status = state.status;
  snap.last_layout_bytes = state.view.last_layout_bytes;
  ViewState& v = state.view;
  snap.active_tab = v.active_tab;
  snap.map_counter = v.map_counter;
  snap.next_window_id = v.next_window_id;
  snap.arrangement = v.arrangement;
  snap.layout_preset = v.layout_preset;
  snap.maximized_pane = v.maximized_pane;
  snap.focused_pane = v.central.focused_pane;
  snap.shared_x_range = v.shared_x_range;
  snap.lap_strip_shown = v.lap_strip_shown;
  // The install reads the comparison's choices and keeps them; it reads nothing else of
  // what is moved here before dropping it.
  snap.loaded = std::exchange(state.loaded, LoadedSession{});
  state.loaded.serial = snap.loaded.serial;  // an install counts on from the session it replaces
  snap.compare = std::exchange(state.compare, Comparison{});
  state.compare.compare_mode = snap.compare.compare_mode;
  state.compare.delta_ref_mode = snap.compare.delta_ref_mode;
  state.compare.delta_ref_choice = snap.compare.delta_ref_choice;
  snap.jobs = std::exchange(state.jobs, SessionJobs{});
  snap.tabs = std::exchange(v.tabs, {});
  snap.windows = std::exchange(v.windows, {});
  snap.map_state = std::exchange(v.map_state, std::nullopt);
  return snap;
}

void restore_snapshot(AppState& state, InstallSnapshot& snap) {
  state.loaded = std::move(snap.loaded);
  state.compare = std::move(snap.compare);
  state.jobs = std::move(snap.jobs);
  state.analysis = std::move(snap.analysis);
  state.status = std::move(snap.status);
  ViewState& v = state.view;
  v.decimation_share.clear();  // may hold points of the session that failed to install
  v.tabs = std::move(snap.tabs);
  v.windows = std::move(snap.windows);
  v.map_state = std::move(snap.map_state);
  v.active_tab = snap.active_tab;
  v.map_counter = snap.map_counter;
  v.next_window_id = snap.next_window_id;
  v.arrangement = snap.arrangement;
  v.layout_preset = snap.layout_preset;
  v.maximized_pane = snap.maximized_pane;
  v.central.focused_pane = snap.focused_pane;
  v.shared_x_range = snap.shared_x_range;
  v.lap_strip_shown = snap.lap_strip_shown;
  v.last_layout_bytes = std::move(snap.last_layout_bytes);
}

}  // namespace

bool run_guarded(StatusLine& status, const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (...) {
    status.error_text = current_exception_text();
    return false;
  }
}

bool install_or_restore(AppState& state, const std::function<void(AppState&)>& install,
                        LoadedSession* replaced) {
  std::optional<InstallSnapshot> snap;
  if (!run_guarded(state.status, [&] { snap = take_snapshot(state); })) return false;
  try {
    install(state);
    if (replaced) *replaced = std::move(snap->loaded);
    return true;
  } catch (...) {
    std::string text = current_exception_text();
    restore_snapshot(state, *snap);
    state.status.error_text = std::move(text);
    return false;
  }
}

}  // namespace vexo
