#pragma once
// The per-place pictures of a view, kept one per place.

#include <cstddef>

#include "video_model/video_window.h"

namespace vexo {

// Exactly `count` entries: those beyond are dropped with their textures, new ones are empty.
void resize_view_textures(VideoView& view, std::size_t count);

}  // namespace vexo
