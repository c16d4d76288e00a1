#include "app/session_changes.h"

namespace vexo {

SessionSaveMark session_save_mark(const AppState& state) {
  SessionSaveMark mark;
  if (!state.loaded.session) return mark;
  mark.lap_config = state.analysis.lap_config;
  mark.laps_edited = state.loaded.laps_edited;
  // Formula channels come back from the layout; the others live only in a session file.
  for (const Channel& ch : state.loaded.session->channels) {
    if (ch.is_virtual && !ch.formula) mark.computed_channels.push_back(ch.name);
  }
  return mark;
}

void mark_session_saved(AppState& state) {
  state.loaded.saved_mark = session_save_mark(state);
}

bool session_has_unsaved_changes(const AppState& state) {
  return state.loaded.session && session_save_mark(state) != state.loaded.saved_mark;
}

}  // namespace vexo
