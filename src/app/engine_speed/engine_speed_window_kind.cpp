// The engine-speed estimator: a window of its own in either arrangement, opened from the
// Channels menu and the command palette, with no pane and no Windows-menu row.

#include <fmt/format.h>

#include "app/engine_speed/engine_speed_window.h"
#include "app/ui/ui_state.h"
#include "i18n/i18n.h"
#include "session/analysis/analysis_settings.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/media/attached_media.h"
#include "session/video/engine_speed_records.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

std::string engine_speed_title(const KindReads&, std::uint64_t) {
  return translate("Estimateur de régime", "Engine speed estimator");
}

std::string engine_speed_window_name(const KindReads& state, std::uint64_t id) {
  return fmt::format("{}###analyseur_spectre_son", engine_speed_title(state, id));
}

void engine_speed_draw(KindState& state, const FrameContext&, std::uint64_t, PaneActions&) {
  if (!state.ui) return;
  const auto video = engine_speed_window_video(state.loaded, state.compare, state.media);
  engine_speed_window_contents(state.media.engine_speed, state.analysis.analyseur,
                               state.ui->engine_rainfall, video.has_value(),
                               video ? video->time_s : 0.0);
}

}  // namespace

WindowKind engine_speed_window_kind() {
  WindowKind k = engine_speed_records();
  k.floating = FloatingFrame{.width = 520.0f, .height = 320.0f};
  k.title = engine_speed_title;
  k.window_name = engine_speed_window_name;
  k.draw = engine_speed_draw;
  return k;
}

}  // namespace vexo
