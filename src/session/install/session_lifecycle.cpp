/*
 * Builds the record that replaces an old one when a session is installed or closed. Each overload
 * starts from a default record and copies across what survives, so a field not copied here is
 * reset. The old record is only read; the caller assigns the result over it.
 */
#include "session/install/session_lifecycle.h"

#include "session/view/tabs.h"

namespace vexo {

LoadedSession kept_across_sessions(const LoadedSession& old, SessionChange change) {
  LoadedSession fresh{.serial = old.serial};
  if (change == SessionChange::Close) fresh.alias_channels = old.alias_channels;
  return fresh;
}

Comparison kept_across_sessions(const Comparison& old, SessionChange change) {
  // The compared entries are not copied, so either change drops them, even when an install keeps
  // the comparison on.
  return Comparison{.compare_mode = change == SessionChange::Install && old.compare_mode,
                    .delta_ref_mode = old.delta_ref_mode,
                    .delta_ref_choice = old.delta_ref_choice};
}

ViewState kept_across_sessions(const ViewState& old, SessionChange change) {
  ViewState fresh;
  reset_to_single_tab(fresh);
  fresh.frame_copies = old.frame_copies;
  // Copied after the tab reset, so the old value stands whatever that call leaves here.
  fresh.next_window_id = old.next_window_id;
  fresh.arrangement = old.arrangement;
  fresh.layout_preset = old.layout_preset;
  fresh.central.last_central_rect = old.central.last_central_rect;
  fresh.central.arrange_grid_request = old.central.arrange_grid_request;
  fresh.lap_strip_shown = old.lap_strip_shown;
  fresh.layout_save = old.layout_save;
  fresh.forget_plot_views = old.forget_plot_views;
  if (change == SessionChange::Close) {
    fresh.shared_x_range = old.shared_x_range;
    fresh.last_layout_bytes = old.last_layout_bytes;
  }
  return fresh;
}

LapConfig kept_across_sessions(const LapConfig& old) {
  return LapConfig{.lap0 = old.lap0};
}

}  // namespace vexo
