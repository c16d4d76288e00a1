/*
 * Gives each view of the attached video its own ImGui window and draws it through
 * `video_view_body`. The views share `loaded.cursor_time`, so a move in one is what the next one
 * draws in the same frame. Requests to close or add are gathered during the loop and applied after
 * it.
 */
#include "app/video/video_view_windows.h"

#include <fmt/format.h>

#include <cstdint>
#include <vector>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/kept_inside.h"
#include "app/video/video_view_body.h"
#include "session/video/video_views.h"

namespace vexo {

namespace {

const ImVec2 kVideoWindowSize{640.0f, 420.0f};

}  // namespace

void show_video_view_windows(AttachedMedia& media, LoadedSession& loaded,
                             WindowArrangement arrangement, const ImRect& central) {
  if (arrangement != WindowArrangement::Floating || !loaded.session || !media.video) return;
  VideoWindow& video = *media.video;
  // The list may not change while its views are drawn: closes and the new view wait.
  std::vector<std::uint64_t> ids;
  for (const VideoView& v : video.views) ids.push_back(v.view_id);
  std::vector<std::uint64_t> closed;
  bool add = false;
  for (const std::uint64_t id : ids) {
    // ImGui identifies a window by what follows "###", so the visible title can change without the
    // window losing its place.
    const std::string name = fmt::format("{}###video_view{}", video_view_title(&video, id), id);
    ImGui::SetNextWindowSize(kVideoWindowSize, ImGuiCond_FirstUseEver);
    fw::keep_window_inside(name.c_str(), central);
    bool open = true;
    const bool shown = ImGui::Begin(name.c_str(), &open, ImGuiWindowFlags_NoCollapse);
    fw::note_floating_window();
    if (shown) {
      const VideoViewResult r = video_view_body(video, loaded, loaded.cursor_time, id);
      if (r.cursor) loaded.cursor_time = *r.cursor;
      if (r.action == VideoPaneAction::CloseView) closed.push_back(id);
      if (r.action == VideoPaneAction::AddView) add = true;
    }
    // ImGui wants End after every Begin, even one that returned false.
    ImGui::End();
    if (!open) closed.push_back(id);
  }
  remove_video_views(video, closed);
  // A flag rather than a count: several requests in one frame add a single view.
  if (add) add_video_view(video);
}

}  // namespace vexo
