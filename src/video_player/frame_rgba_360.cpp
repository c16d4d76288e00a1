/*
 * Chooses how the current frame set becomes an RGBA image: a rendered view of a 360 proxy or of a
 * cube layout, else the flat picture.
 */
#include "video_player/video_player.h"

namespace vexo {

std::optional<RgbaImage> current_frame_rgba(ViewCache& cache,
                                            const std::vector<kelo::video::Nv12Frame>& frames,
                                            const std::optional<kelo::video::EacLayout>& layout,
                                            bool proxy_360, bool spherical,
                                            const View360Params& view) {
  if (spherical && proxy_360)
    return render_360_views(cache, frames, view.width, view.height, view.angles, view.orientation);
  if (spherical && layout)
    return render_360_views_eac(cache, *layout, frames, view.angles, view.width, view.height,
                                view.stitch, view.orientation);
  // Also reached when a spherical view is asked for without a proxy or layout.
  return current_frame_rgba(frames);
}

}  // namespace vexo
