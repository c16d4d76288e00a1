/*
 * Fits a view's list of textures to the place count.
 */
#include "video_model/view_textures.h"

namespace vexo {

void resize_view_textures(VideoView& view, std::size_t count) {
  view.view_textures.resize(count);
}

}  // namespace vexo
