/*
 * Reads the lent groups into a flat set of values for the commands' enabling rules. The
 * whole-state overload first narrows the state to those groups, so both callers get their answer
 * from the same code. The result is a snapshot: it must be taken again after the state changes.
 */
#include "session/shell/command_state.h"

#include "data/position_source.h"
#include "session/analysis/analysis_settings.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/media/attached_media.h"
#include "session/prefs/preference_state.h"
#include "session/shell/kind_state.h"
#include "session/shell/session_jobs.h"
#include "session/view/view_state.h"

namespace vexo {

CommandState command_state(const KindReads& s) {
  const std::optional<Dataset>& session = s.loaded.session;
  return CommandState{
      .session_loaded = session.has_value(),
      .has_position = session && best_position_candidate(*session).has_value(),
      .has_pos_x = session && find_channel_exact(*session, "pos_x").has_value(),
      .compare_mode = s.compare.compare_mode,
      .split_active = s.loaded.split_mode.active,
      .video_attached = s.media.video.has_value(),
      .elevation_running = static_cast<bool>(s.jobs.elevation.receiver),
      .floating = s.view.arrangement == WindowArrangement::Floating,
      .minimap_open = s.analysis.minimap.open,
      .lap_strip_shown = s.view.lap_strip_shown,
      .estimate_from_sound = s.analysis.analyseur.estimer_regime,
      .theme = s.prefs.user.appearance.theme,
      .lang = s.prefs.user.lang,
  };
}

CommandState command_state(const AppState& state) {
  return command_state(kind_reads(state));
}

}  // namespace vexo
