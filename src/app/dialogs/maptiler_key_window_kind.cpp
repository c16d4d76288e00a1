// The MapTiler key window: a dialog of its own in either arrangement, opened by the 3D view's
// key button, with no pane and no Windows-menu row.

#include "app/dialogs/maptiler_key_window.h"
#include "i18n/i18n.h"
#include "session/analysis/analysis_settings.h"
#include "session/map/maptiler_key_records.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

// The toolkit's name is the title alone, as the window has always been known.
std::string maptiler_key_title(const KindReads&, std::uint64_t) {
  return translate("Clé MapTiler", "MapTiler key");
}

void maptiler_key_draw(KindState& state, const FrameContext&, std::uint64_t, PaneActions&) {
  maptiler_key_body(state.analysis.maptiler_key);
}

}  // namespace

WindowKind maptiler_key_window_kind() {
  WindowKind k = maptiler_key_records();
  // A zero height fits the contents once, at the width the note wraps to.
  k.floating = FloatingFrame{.width = 440.0f,
                             .height = 0.0f,
                             .in_points = true,
                             .resizable = false,
                             .collapsible = true,
                             .kept_inside = false,
                             .dialog = true};
  k.title = maptiler_key_title;
  k.window_name = maptiler_key_title;
  k.draw = maptiler_key_draw;
  return k;
}

}  // namespace vexo
