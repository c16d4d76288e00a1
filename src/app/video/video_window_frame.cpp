#include "app/video/video_window_frame.h"

#include <chrono>

#include "VexoFramework/context.h"
#include "session/video/video_frame_step.h"

namespace vexo {

void video_window_frame(LoadedSession& loaded, const Comparison& compare, AttachedMedia& media) {
  // The waker outlives the context's frame: an opening thread may wake it at any time.
  VideoFrameInputs inputs{VideoClock::now(), [waker = fw::context().waker] { waker->wake(); }};
  inputs.render_handles = fw::context().render_handles;
  const VideoUpdateRequests requests = video_frame_step(loaded, compare, media, inputs);
  if (requests.repaint) fw::context().request_repaint();
  if (requests.repaint_after) {
    fw::context().request_repaint(std::chrono::duration<double>(*requests.repaint_after).count());
  }
}

}  // namespace vexo
