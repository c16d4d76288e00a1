// The views of the attached video: one pane per view, whatever the tab.

#include "app/video/video_view_body.h"
#include "plot_model/common/frame_context.h"
#include "session/layout/window_kinds.h"
#include "session/shell/app_state.h"
#include "session/video/video_views.h"

namespace vexo {

namespace {

void view360_panes(const AppState& state, std::vector<PaneRef>& out) {
  // Without a video there are no panes; otherwise each view gives one, in the stored order,
  // identified by its view_id.
  if (!state.media.video) return;
  for (const VideoView& v : state.media.video->views) {
    out.push_back(PaneRef{kPaneView360, v.view_id});
  }
}

std::string view360_title(const AppState& state, std::uint64_t id) {
  // With no video attached the title is still asked for, with a null video.
  return video_view_title(state.media.video ? &*state.media.video : nullptr, id);
}

// Empty while no video is attached.
void view360_draw(ViewState&, LoadedSession& loaded, AttachedMedia& media, const Comparison&,
                  const FrameContext& frame, std::uint64_t id, PaneActions& actions) {
  if (!media.video) return;
  // The body reports what the user did and the lines below turn it into pane actions: a close
  // names this pane, while an added view is only flagged, so the list of views is not changed from
  // here.
  const VideoViewResult r = video_view_body(*media.video, loaded, frame.timeline.cursor_s, id);
  if (r.cursor) actions.cursor = r.cursor;
  if (r.action == VideoPaneAction::CloseView) actions.close.push_back(PaneRef{kPaneView360, id});
  if (r.action == VideoPaneAction::AddView) actions.add_video_view = true;
}

void view360_close(ViewState&, AttachedMedia& media, std::uint64_t id) {
  // Removal takes a list of ids, so the single id is wrapped in an array. Closing after the video
  // is gone does nothing.
  const std::uint64_t ids[] = {id};
  if (media.video) remove_video_views(*media.video, ids);
}

}  // namespace

WindowKind view360_window_kind() {
  WindowKind k;
  k.id = kPaneView360;
  // Each preset is one bit, so the kind is tied to both of these presets at once.
  k.presets = preset_bit(LayoutPreset::Video) | preset_bit(LayoutPreset::VideoGraphs);
  k.list_panes = view360_panes;
  k.title = view360_title;
  k.draw = view360_draw;
  k.close = view360_close;
  k.menu = video_view_menu_items();
  return k;
}

}  // namespace vexo
