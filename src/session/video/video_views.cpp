/*
 * Looks up and removes the window's views by linear search on `view_id`. A found view is returned
 * as a pointer into `window.views`, so it must not be kept across a removal or an insertion.
 */
#include "session/video/video_views.h"

#include <algorithm>

namespace vexo {

const VideoView* find_video_view(const VideoWindow& window, std::uint64_t view_id) {
  const auto it = std::find_if(window.views.begin(), window.views.end(),
                               [&](const VideoView& v) { return v.view_id == view_id; });
  return it == window.views.end() ? nullptr : &*it;
}

void remove_video_views(VideoWindow& window, std::span<const std::uint64_t> view_ids) {
  std::erase_if(window.views, [&](const VideoView& v) {
    return std::find(view_ids.begin(), view_ids.end(), v.view_id) != view_ids.end();
  });
}

}  // namespace vexo
