// The views live in the video, whatever the tab: a layout carries them with the video.

#include "session/video/view360_records.h"

#include "session/media/attached_media.h"
#include "session/video/video_views.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

void view360_panes(const KindReads& state, std::vector<PaneRef>& out) {
  if (!state.media.video) return;
  for (const VideoView& v : state.media.video->views) {
    out.push_back(PaneRef{kPaneView360, v.view_id});
  }
}

void view360_close(KindState& state, std::uint64_t id) {
  const std::uint64_t ids[] = {id};
  if (state.media.video) remove_video_views(*state.media.video, ids);
}

}  // namespace

WindowKind view360_records() {
  WindowKind k;
  k.id = kPaneView360;
  k.presets = preset_bit(LayoutPreset::Video) | preset_bit(LayoutPreset::VideoGraphs);
  k.arrangements = kArrangeTile | kArrangeFloating;
  k.list_panes = view360_panes;
  k.close = view360_close;
  return k;
}

}  // namespace vexo
