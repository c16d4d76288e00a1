#pragma once
// A view's picture on the GPU: the frame just converted, uploaded into the texture the view
// already shows when the size is unchanged, else into a new one.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>

#include "video_model/video_window.h"

namespace vexo {

// Frame times closer than this show the same frame.
inline constexpr double kSameFrameTimeS = 1e-9;

// A side of a picture area as the renderer sizes it: at least 16, saturating.
std::uint32_t picture_side(float pixels);

// `image` keeps its pixels (they are lent to the upload and handed back). Does nothing
// without a texture backend.
void show_picture(std::optional<ViewPicture>& slot, RgbaImage& image, double frame_time_s);

// Where a picture goes in a rectangle: centred, at its own size times
// max(min(rect w / picture w, rect h / picture h), 0.01); the whole rectangle when the
// picture has no size.
ImRect fitted_picture(const ViewPicture& picture, const ImRect& within);

}  // namespace vexo
