#pragma once
// Decoding of embedded pictures (PNG and the other formats GdkPixbuf knows, recognised
// from the bytes) into straight-alpha RGBA.

#include <cstddef>
#include <optional>

#include "VexoFramework/textures.h"

namespace vexo::fw {

std::optional<RgbaImage> decode_image(const unsigned char* bytes, std::size_t size);

}  // namespace vexo::fw
