/*
 * Decodes a complete encoded image held in memory into tightly packed RGBA through a GdkPixbuf
 * loader. Input the loader rejects, or a result that is not 8-bit RGB, gives no image.
 */
#include "VexoFramework/image_decode.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace vexo::fw {

std::optional<RgbaImage> decode_image(const unsigned char* bytes, std::size_t size) {
  if (!bytes || size == 0) return std::nullopt;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  bool written = gdk_pixbuf_loader_write(loader, bytes, size, &error);
  g_clear_error(&error);
  // The close runs even after a failed write, because a loader must be closed before its last
  // reference goes. It also reports data that ended too early, so both results count.
  written = gdk_pixbuf_loader_close(loader, &error) && written;
  g_clear_error(&error);
  GdkPixbuf* pixbuf = written ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::optional<RgbaImage> out;
  if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
      gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB) {
    RgbaImage img;
    img.width = gdk_pixbuf_get_width(pixbuf);
    img.height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        const guchar* p = src + static_cast<std::size_t>(y) * stride + x * channels;
        std::uint8_t* o = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4];
        o[0] = p[0];
        o[1] = p[1];
        o[2] = p[2];
        o[3] = channels == 4 ? p[3] : 255;
      }
    }
    out = std::move(img);
  }
  // The loader owns the pixbuf, so it is released only after the pixels have been copied out.
  g_object_unref(loader);
  return out;
}

}  // namespace vexo::fw
