/*
 * Turns embedded SVG text into textures and draws them as ImGui images. icon_image settles the
 * name and the pixel size, then asks the context's IconCache, which rasterises a missing pair
 * through librsvg and cairo and uploads it. The pixels are white, so one texture serves every
 * tint, multiplied in at draw time. Cached textures live until release destroys them, which needs
 * the backend that created them.
 */
#include "VexoFramework/icons.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "VexoFramework/context.h"
#include "VexoFramework/embedded_file.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"

namespace vexo::fw {

namespace {

// Scans the table for an exact, case-sensitive match and returns a pointer into it, or null.
const EmbeddedFile* find_icon(std::string_view name) {
  for (std::size_t i = 0; i < assets::icons_count; ++i) {
    const EmbeddedFile& f = assets::icons[i];
    if (name == f.name) return &f;
  }
  return nullptr;
}

// The icons stroke with currentColor; white makes the tint their final colour.
constexpr const char kWhiteStroke[] = "svg { color: #ffffff; }";

}  // namespace

std::optional<IconSource> lookup_icon(std::string_view name) {
  const EmbeddedFile* f = find_icon(name);
  if (!f) return std::nullopt;
  return IconSource{"bytes://lucide/" + std::string(f->name) + ".svg", f->text()};
}

std::optional<std::string_view> icon_svg(std::string_view name) {
  const EmbeddedFile* f = find_icon(name);
  if (!f) return std::nullopt;
  return f->text();
}

std::size_t icon_count() {
  return assets::icons_count;
}
std::string_view icon_name_at(std::size_t index) {
  return index < assets::icons_count ? assets::icons[index].name : "";
}

RgbaImage rasterize_icon(std::string_view svg, int pixels) {
  RgbaImage out;
  // The upper limit bounds the output buffer: 4096 × 4096 pixels of 4 bytes are 64 MiB.
  if (pixels <= 0 || pixels > 4096) return out;
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) {
    if (error) g_error_free(error);
    return out;
  }
  rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(kWhiteStroke),
                             std::strlen(kWhiteStroke), nullptr);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(pixels), static_cast<double>(pixels)};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, nullptr);
  cairo_destroy(cr);
  // Pending drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(surface);
  if (drawn) {
    out.width = out.height = pixels;
    out.pixels.resize(static_cast<std::size_t>(pixels) * pixels * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixels; ++y) {
      // Rows are found by cairo's own stride in bytes, not by assuming width times 4.
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int x = 0; x < pixels; ++x) {
        // Cairo keeps premultiplied native-endian ARGB; ImGui wants straight RGBA.
        const std::uint32_t px = row[x];
        const unsigned a = px >> 24;
        // Divides the alpha back out with rounding: half-covered white is stored as 128 at alpha
        // 128 and gives (128 * 255 + 64) / 128 = 255. Alpha 0 gives 0, which avoids a division by
        // zero.
        const auto un = [a](unsigned v) { return a ? std::min(255u, (v * 255u + a / 2) / a) : 0u; };
        std::uint8_t* o = &out.pixels[(static_cast<std::size_t>(y) * pixels + x) * 4];
        o[0] = static_cast<std::uint8_t>(un((px >> 16) & 0xFF));
        o[1] = static_cast<std::uint8_t>(un((px >> 8) & 0xFF));
        o[2] = static_cast<std::uint8_t>(un(px & 0xFF));
        o[3] = static_cast<std::uint8_t>(a);
      }
    }
  }
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return out;
}

ImTextureID IconCache::texture(std::string_view name, int pixels, TextureBackend& textures) {
  auto key = std::make_pair(std::string(name), pixels);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  const auto svg = icon_svg(name);
  RgbaImage img = svg ? rasterize_icon(*svg, pixels) : RgbaImage{};
  if (img.pixels.empty()) {
    // Never fails to show something: a blank square keeps the layout.
    img.width = img.height = std::max(1, pixels);
    img.pixels.assign(static_cast<std::size_t>(img.width) * img.height * 4, 0);
  }
  ImTextureID tex = textures.create(img, true);
  // The blank square is cached as well, so an icon that cannot be drawn is tried once per size,
  // not every frame.
  cache_.emplace(std::move(key), tex);
  return tex;
}

void IconCache::release(TextureBackend& textures) {
  for (auto& [key, tex] : cache_) textures.destroy(tex);
  cache_.clear();
}

Image icon_image(std::string_view name, float size, Color tint) {
  FrameworkContext& ctx = context();
  // The fallback is chosen before the cache is asked, so unknown names share its textures.
  const std::string_view shown = find_icon(name) ? name : kFallbackIcon;
  // A whole number of pixels, at least 1, keeps the drawn size equal to the rasterised one.
  const float px = std::max(1.0f, std::round(pt(size)));
  Image img;
  img.name = std::string(shown);
  img.size = {px, px};
  img.tint = to_im_u32(tint);
  // Without a texture backend the image still carries its size, so layout is unchanged and
  // draw_image skips it.
  if (ctx.textures) img.texture = ctx.icons.texture(shown, static_cast<int>(px), *ctx.textures);
  return img;
}

void draw_image(ImDrawList* list, const Image& img, ImVec2 top_left) {
  if (!img.texture) return;
  list->AddImage(img.texture, top_left, {top_left.x + img.size.x, top_left.y + img.size.y}, {0, 0},
                 {1, 1}, img.tint);
}

void image(const Image& img) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + img.size);
  // Space is reserved before the clipping test, so an image scrolled out of view still takes its
  // place in the layout.
  ImGui::ItemSize(bb);
  if (!ImGui::ItemAdd(bb, 0)) return;
  draw_image(window->DrawList, img, bb.Min);
}

}  // namespace vexo::fw
