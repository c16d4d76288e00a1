#include "session/shell/command_state.h"

#include "data/position_source.h"

namespace vexo {

CommandState command_state(const AppState& s) {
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

}  // namespace vexo
