#include "video_player/video_player.h"

// Stub for the parallel work: replaced by the 360 branch of the conversion.
namespace vexo {

std::optional<RgbaImage> current_frame_rgba(ViewCache&, const std::vector<kelo::video::Nv12Frame>& frames,
                                            const std::optional<kelo::video::EacLayout>&, bool,
                                            bool, const View360Params&) {
  return current_frame_rgba(frames);
}

}  // namespace vexo
