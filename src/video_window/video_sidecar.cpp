#include "video_window/video_sidecar.h"

namespace vexo {

// Stand-in until the sidecar's reader and writer land.
void apply_video_sidecar(VideoWindow& window) {
  window.pending_angles.reset();
  window.saved_angles.reset();
}

}  // namespace vexo
