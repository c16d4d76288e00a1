/*
 * Moves a converted frame into a GPU texture, and works out the pixel side to render at and the
 * rectangle the finished texture is drawn in.
 */
#include "video_view/pane_textures.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "VexoFramework/context.h"
#include "VexoFramework/textures.h"

namespace vexo {
namespace {

// The framework's image borrows the converted pixels for the upload: a 4K picture is 33 MB,
// not to be copied every frame.
struct LentPixels {
  RgbaImage& owner;
  fw::RgbaImage image;
  explicit LentPixels(RgbaImage& from)
      : owner(from),
        image{static_cast<int>(from.width), static_cast<int>(from.height), std::move(from.pixels)} {
  }
  // Runs on both ways out of the upload, the early return included, so the caller's image has its
  // buffer back in either case.
  ~LentPixels() { owner.pixels = std::move(image.pixels); }
  LentPixels(const LentPixels&) = delete;
  LentPixels& operator=(const LentPixels&) = delete;
};

}  // namespace

std::uint32_t picture_side(float pixels) {
  // The comparison is false for NaN, so NaN ends at 16 like small and negative sizes.
  const double side = pixels >= 16.0f ? static_cast<double>(pixels) : 16.0;
  constexpr double kLargest = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
  // Tested before the cast, because converting an out-of-range double to an integer is undefined
  // in C++.
  return side >= kLargest ? std::numeric_limits<std::uint32_t>::max()
                          : static_cast<std::uint32_t>(side);
}

ImRect fitted_picture(const ViewPicture& picture, const ImRect& within) {
  if (picture.width == 0 || picture.height == 0) return within;
  const float tw = static_cast<float>(picture.width);
  const float th = static_cast<float>(picture.height);
  // A 1000x500 picture in a 500x500 area gets min(0.5, 1) = 0.5 and is drawn 500x250. The floor
  // keeps a collapsed area from giving a zero or negative scale.
  const float scale = std::max(std::min(within.GetWidth() / tw, within.GetHeight() / th), 0.01f);
  const ImVec2 size{tw * scale, th * scale};
  const ImVec2 c = within.GetCenter();
  return {c - size * 0.5f, c + size * 0.5f};
}

void show_picture(std::optional<ViewPicture>& slot, RgbaImage& image, double frame_time_s) {
  const std::shared_ptr<fw::TextureBackend>& backend = fw::context().textures;
  if (!backend) return;
  const LentPixels lent(image);
  // Only the pixel buffer was moved out of the image, so its width and height are still valid
  // here.
  if (slot && slot->texture && slot->width == image.width && slot->height == image.height) {
    backend->update(static_cast<ImTextureID>(slot->texture.get()), lent.image);
    slot->frame_time_s = frame_time_s;
    return;
  }
  slot = ViewPicture{fw::make_shared_texture(backend, lent.image, true), image.width, image.height,
                     frame_time_s};
}

}  // namespace vexo
