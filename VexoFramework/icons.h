#pragma once
// The 126 embedded line icons, looked up by name, rasterised white at the pixel size asked
// for (cached per name and size) and tinted when drawn. "circle-help" stands in for any
// unknown name.

#include <imgui.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "VexoFramework/color.h"
#include "VexoFramework/response.h"
#include "VexoFramework/textures.h"

namespace vexo::fw {

inline constexpr std::string_view kFallbackIcon = "circle-help";

struct IconSource {
  std::string uri;       // "bytes://lucide/<name>.svg": the cache identity of the image
  std::string_view svg;  // embedded text
};

std::optional<IconSource> lookup_icon(std::string_view name);
std::optional<std::string_view> icon_svg(std::string_view name);
std::size_t icon_count();
std::string_view icon_name_at(std::size_t index);

// The SVG drawn white on transparent, `pixels` × `pixels`; empty image when it does not parse.
RgbaImage rasterize_icon(std::string_view svg, int pixels);

// An image to draw: texture, size in pixels and the tint it is multiplied by.
struct Image {
  ImTextureID texture = nullptr;
  ImVec2 size{0, 0};
  ImU32 tint = IM_COL32_WHITE;
  std::string name;  // the icon actually shown (the fallback for unknown names)
};

class IconCache {
 public:
  // Texture of an icon at a pixel size, rasterised on first use.
  ImTextureID texture(std::string_view name, int pixels, TextureBackend& textures);
  void release(TextureBackend& textures);
  std::size_t size() const { return cache_.size(); }

 private:
  std::map<std::pair<std::string, int>, ImTextureID> cache_;
};

// The icon fitted to size × size points under the zoom, tinted.
Image icon_image(std::string_view name, float size, Color tint);

// Draws an image as a widget of its size.
void image(const Image& img);
void draw_image(ImDrawList* list, const Image& img, ImVec2 top_left);

Response icon_button(std::optional<std::string_view> icon, std::string_view label);
Response icon_only_button(std::string_view icon, Color tint, std::string_view id_suffix = {});

}  // namespace vexo::fw
