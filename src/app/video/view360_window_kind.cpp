// The views of the attached video: one pane per view, whatever the tab, or one window each
// while the windows float.

#include <fmt/format.h>

#include "app/video/video_view_body.h"
#include "plot_model/common/frame_context.h"
#include "session/loading/loaded_session.h"
#include "session/media/attached_media.h"
#include "session/video/view360_records.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

std::string view360_title(const KindReads& state, std::uint64_t id) {
  return video_view_title(state.media.video ? &*state.media.video : nullptr, id);
}

std::string view360_window_name(const KindReads& state, std::uint64_t id) {
  return fmt::format("{}###video_view{}", view360_title(state, id), id);
}

// Empty while no video is attached.
void view360_draw(KindState& state, const FrameContext& frame, std::uint64_t id,
                  PaneActions& actions) {
  if (!state.media.video) return;
  const VideoViewResult r = video_view_body(*state.media.video, state.loaded, frame.cursor_s, id);
  if (r.cursor) actions.cursor = r.cursor;
  if (r.action == VideoPaneAction::CloseView) actions.close.push_back(PaneRef{kPaneView360, id});
  if (r.action == VideoPaneAction::AddView) actions.add_video_view = true;
}

}  // namespace

WindowKind view360_window_kind() {
  WindowKind k = view360_records();
  k.floating = FloatingFrame{.width = 640.0f, .height = 420.0f};
  k.title = view360_title;
  k.window_name = view360_window_name;
  k.draw = view360_draw;
  k.menu = video_view_menu_items();
  return k;
}

}  // namespace vexo
