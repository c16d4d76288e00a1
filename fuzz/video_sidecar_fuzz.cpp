// The view sidecar beside a 360 video, read from a file holding arbitrary bytes and applied to
// a spherical window: the read ends in angles or none, and every view the window takes lies
// within the ranges the controls allow.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "scratch_dir.h"
#include "video_model/video_sidecar.h"
#include "video_model/video_window.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path video = vexo::fuzz::scratch_dir() / "video.mp4";
  vexo::fuzz::write_bytes(vexo::video_sidecar_path(video), data, size);
  (void)vexo::read_video_sidecar(video);
  vexo::VideoWindow window;
  window.path = video;
  window.spherical = true;
  vexo::apply_video_sidecar(window);
  for (const vexo::VideoView& view : window.views) {
    if (!std::isfinite(view.yaw) || !(view.pitch >= -90 && view.pitch <= 90) ||
        !(view.fov >= 30 && view.fov <= 140)) {
      std::abort();
    }
  }
  if (!window.saved_angles) std::abort();
  return 0;
}
