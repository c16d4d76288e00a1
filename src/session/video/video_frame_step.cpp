/*
 * Runs the attached video's share of a frame: hands it the frame's render handles, matches its
 * places to the comparison, then updates it on a cursor converted to session time and carries that
 * cursor back to the shown axis.
 */
#include "session/video/video_frame_step.h"

#include "session/video/video_cursor.h"
#include "session/video/video_place_inputs.h"

namespace vexo {

VideoUpdateRequests video_frame_step(LoadedSession& loaded, const Comparison& compare,
                                     AttachedMedia& media, const VideoFrameInputs& inputs) {
  VideoUpdateRequests requests;
  if (media.video) {
    VideoWindow& video = *media.video;
    video.render_handles = inputs.render_handles;
    sync_video_places(video, loaded, compare);
    // The session takes precedence over the lap view when both are loaded.
    const Dataset* followed = loaded.session    ? &*loaded.session
                              : loaded.lap_view ? &*loaded.lap_view
                                                : nullptr;
    if (followed) {
      const double given = video_cursor_in(loaded, loaded.cursor_time);
      // The update works on a copy; `given` stays as the reference that tells afterwards whether
      // the cursor moved.
      double cursor = given;
      requests = update_video_window(
          video, VideoUpdateInputs{*followed, inputs.now, inputs.wake, inputs.open}, cursor);
      if (auto back = video_cursor_back(loaded, loaded.cursor_time, given, cursor, video.playing))
        loaded.cursor_time = *back;
    }
  }
  return requests;
}

}  // namespace vexo
