#pragma once
// Asset bytes compiled into the program (fonts, icons), generated at build time.

#include <cstddef>
#include <string_view>

namespace vexo::fw {

struct EmbeddedFile {
  const char* name;
  const unsigned char* data;
  std::size_t size;

  std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

namespace assets {
// The five text faces, then the two fallback faces, by file stem.
extern const EmbeddedFile fonts[];
extern const std::size_t fonts_count;
// The icon set, sorted by name.
extern const EmbeddedFile icons[];
extern const std::size_t icons_count;
// Pictures: the Veltrane logo of the About window (drawn from veltrane_logo.svg beside it).
extern const EmbeddedFile images[];
extern const std::size_t images_count;
}  // namespace assets

}  // namespace vexo::fw
