#pragma once
// The five embedded Geist faces, their families and the baked ImGui fonts.
//
// ImGui bakes one font per face and pixel size, so the library keeps the set of (family,
// size) pairs in use and rebuilds the atlas between frames when a new pair is asked for or
// the zoom changes. A pair asked for mid-frame draws with the nearest baked size of its
// family for that one frame.

#include <imgui.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexo::fw {

enum class Family : std::uint8_t {
  Proportional,     // "Geist", then the fallback proportional face
  Monospace,        // "GeistMono", then the fallback monospace face
  GeistMedium,      // "Geist-Medium"
  GeistSemiBold,    // "Geist-SemiBold"
  GeistMonoMedium,  // "GeistMono-Medium"
};

struct FontId {
  float size = 13.0f;  // points
  Family family = Family::Proportional;
  friend bool operator==(const FontId&, const FontId&) = default;
};

FontId medium_font(float size);
FontId semibold_font(float size);
FontId mono_medium_font(float size);

struct FontFace {
  std::string name;
  const unsigned char* data = nullptr;  // embedded bytes, never copied
  std::size_t size = 0;
};

// Registered faces and, per family, its ordered list of face names.
struct FontDefinitions {
  std::vector<FontFace> faces;
  std::map<Family, std::vector<std::string>> families;
  const FontFace* face(std::string_view name) const;
};

// The toolkit's default definitions (the fallback faces) with the five Geist faces added.
FontDefinitions install_fonts();

// Family name as registered ("Geist-Medium"…); the two generic families by their face.
std::string_view family_name(Family family);

// Glyph ranges baked for every font: French, typographic quotes and dashes, arrows, maths.
const ImWchar* text_glyph_ranges();

// Atlases built once per set of baked sizes and zoom and kept for as long as the cache lives.
// Libraries given the same cache share them: headless test frames make hundreds of contexts
// that all want the same few fonts, and baking an atlas is most of a short test's time. A
// cached atlas is never changed after it is built, so the fonts it holds stay valid.
class FontAtlasCache {
 public:
  struct Entry {
    std::unique_ptr<ImFontAtlas> atlas;
    std::map<std::pair<Family, int>, ImFont*> baked;
  };
  using Key = std::pair<std::set<std::pair<Family, int>>, float>;
  std::map<Key, Entry> entries;
};

class FontLibrary {
 public:
  explicit FontLibrary(FontDefinitions definitions);

  // Pairs every frame should find baked (the text styles and the widgets' fixed sizes).
  void want(FontId id);
  // The baked font for an id at the current zoom; asks for it when missing.
  ImFont* font(FontId id);
  bool has_baked(FontId id) const;

  void set_zoom(float zoom);
  float zoom() const { return zoom_; }
  // Rebuilds the atlas when needed. Only between frames. True when it rebuilt, so the
  // renderer must upload the atlas texture again.
  bool rebuild_if_needed(ImFontAtlas& atlas);
  // From now on the atlases come from the cache (built there on first use) instead of the
  // context's own; `atlas_in_use` is then the one to draw with.
  void share_atlases(std::shared_ptr<FontAtlasCache> cache) { cache_ = std::move(cache); }
  ImFontAtlas* shared_atlas() const { return shared_atlas_; }
  bool needs_rebuild() const { return dirty_; }
  const FontDefinitions& definitions() const { return definitions_; }

 private:
  using Key = std::pair<Family, int>;  // size in hundredths of a point
  static Key key_of(FontId id);

  FontDefinitions definitions_;
  std::set<Key> wanted_;
  std::map<Key, ImFont*> baked_;
  float zoom_ = 1.0f;
  float baked_zoom_ = 0.0f;
  bool dirty_ = true;
  std::shared_ptr<FontAtlasCache> cache_;
  ImFontAtlas* shared_atlas_ = nullptr;
  // Bakes the wanted fonts into `atlas`, cleared first.
  void build_into(ImFontAtlas& atlas, std::map<Key, ImFont*>& baked) const;
};

}  // namespace vexo::fw
