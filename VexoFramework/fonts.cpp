/*
 * Turns embedded font files into ImGui fonts, one for each wanted pair of family and size.
 * install_fonts lists the faces of each family, its own face first and a fallback after it, and
 * FontLibrary keeps that list. Callers register sizes with want() or simply ask font() for one;
 * either marks the library dirty, and rebuild_if_needed then bakes the whole wanted set at the
 * current zoom. A rebuild can replace the fonts, so ImFont pointers should be fetched again each
 * frame and not stored.
 */
#include "VexoFramework/fonts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "VexoFramework/embedded_file.h"

namespace vexo::fw {

FontId medium_font(float size) {
  return {size, Family::GeistMedium};
}
FontId semibold_font(float size) {
  return {size, Family::GeistSemiBold};
}
FontId mono_medium_font(float size) {
  return {size, Family::GeistMonoMedium};
}

namespace {

constexpr std::string_view kFallbackProportional = "DejaVuSans";
constexpr std::string_view kFallbackMonospace = "DejaVuSansMono";

const EmbeddedFile* embedded_font(std::string_view name) {
  for (std::size_t i = 0; i < assets::fonts_count; ++i) {
    if (name == assets::fonts[i].name) return &assets::fonts[i];
  }
  return nullptr;
}

void add_face(FontDefinitions& defs, std::string_view name) {
  const EmbeddedFile* file = embedded_font(name);
  // A name with no embedded file is passed over silently; build_into likewise skips faces it
  // cannot find.
  if (!file) return;
  for (auto& f : defs.faces) {
    if (f.name == name) {
      f.data = file->data;
      f.size = file->size;
      return;
    }
  }
  defs.faces.push_back({std::string(name), file->data, file->size});
}

}  // namespace

const FontFace* FontDefinitions::face(std::string_view name) const {
  for (const auto& f : faces) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// These names must match the embedded file names exactly, since embedded_font looks the faces up
// by them.
std::string_view family_name(Family family) {
  switch (family) {
    case Family::Proportional:
      return "Geist";
    case Family::Monospace:
      return "GeistMono";
    case Family::GeistMedium:
      return "Geist-Medium";
    case Family::GeistSemiBold:
      return "Geist-SemiBold";
    case Family::GeistMonoMedium:
      return "GeistMono-Medium";
  }
  return "Geist";
}

FontDefinitions install_fonts() {
  // The toolkit's defaults: the fallback faces that carry symbols Geist lacks.
  FontDefinitions defs;
  add_face(defs, kFallbackProportional);
  add_face(defs, kFallbackMonospace);
  defs.families[Family::Proportional] = {std::string(kFallbackProportional)};
  defs.families[Family::Monospace] = {std::string(kFallbackMonospace)};

  const Family order[] = {Family::Proportional, Family::GeistMedium, Family::GeistSemiBold,
                          Family::Monospace, Family::GeistMonoMedium};
  for (Family f : order) add_face(defs, family_name(f));
  // Copies, because the loop below overwrites these two entries. Reading them live would give
  // Geist-Medium the list Geist-Medium, Geist, DejaVuSans instead of Geist-Medium, DejaVuSans.
  const auto proportional = defs.families[Family::Proportional];
  const auto monospace = defs.families[Family::Monospace];
  for (Family f : order) {
    const bool mono = f == Family::Monospace || f == Family::GeistMonoMedium;
    std::vector<std::string> list{std::string(family_name(f))};
    const auto& rest = mono ? monospace : proportional;
    list.insert(list.end(), rest.begin(), rest.end());
    defs.families[f] = std::move(list);
  }
  return defs;
}

namespace {
// Pairs of first and last code point, ended by a zero. ImGui keeps the pointer and not a copy, so
// the table has to outlive the atlas build.
const ImWchar kTextRanges[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1 (« » ° × · and the no-break space)
    0x0100, 0x017F,  // Latin Extended-A (œ, Œ)
    0x0192, 0x0192,  // ƒ before formula channels
    0x0300, 0x036F,  // combining marks (lower-cased İ)
    0x0391, 0x03C9,  // Greek letters: Δ, Σ, µ in units, π, the σ τ χ β of the fusion settings
    0x2000, 0x206F,  // General Punctuation (“ ” — … • and the narrow spaces)
    0x20AC, 0x20AC,  // €
    0x2190, 0x21FF,  // arrows
    0x2212, 0x2212,  // − (inside the range below too; kept for clarity)
    0x2200, 0x22FF,  // maths (≤ ≥ ≈)
    0x2300, 0x23FF,  // technical symbols
    0x25A0, 0x25FF,  // geometric shapes
    0x2600, 0x26FF,  // miscellaneous symbols
    0x2700, 0x27BF,  // dingbats
    0xFFFD, 0xFFFD,  // replacement character
    0,
};
}  // namespace

const ImWchar* text_glyph_ranges() {
  return kTextRanges;
}

FontLibrary::FontLibrary(FontDefinitions definitions) : definitions_(std::move(definitions)) {}

// Sizes become whole hundredths so that they compare exactly as map keys: 13.0 and 13.004 both
// give 1300 and share one font.
FontLibrary::Key FontLibrary::key_of(FontId id) {
  return {id.family, static_cast<int>(std::lround(id.size * 100.0f))};
}

void FontLibrary::want(FontId id) {
  if (wanted_.insert(key_of(id)).second) dirty_ = true;
}

bool FontLibrary::has_baked(FontId id) const {
  return baked_.count(key_of(id)) != 0;
}

// A size not baked yet is registered for the next rebuild and replaced meanwhile by a near one.
// The result is null when nothing has been baked at all.
ImFont* FontLibrary::font(FontId id) {
  const Key key = key_of(id);
  if (auto it = baked_.find(key); it != baked_.end()) return it->second;
  want(id);
  // Nearest baked size of the same family for this one frame, else anything baked.
  ImFont* best = nullptr;
  int best_gap = 1 << 30;
  for (const auto& [k, f] : baked_) {
    if (k.first != key.first) continue;
    const int gap = std::abs(k.second - key.second);
    // Asked for 13 with 11 and 14 baked, the gaps are 200 and 100 and 14 is taken. On a tie the
    // smaller size stays, as the map runs in ascending order.
    if (gap < best_gap) best_gap = gap, best = f;
  }
  if (!best && !baked_.empty()) best = baked_.begin()->second;
  return best;
}

void FontLibrary::set_zoom(float zoom) {
  if (zoom != zoom_) {
    zoom_ = zoom;
    dirty_ = true;
  }
}

// With a cache, the atlas passed in is left alone and shared_atlas_ points at the cached one;
// without a cache, the fonts are built into the argument.
bool FontLibrary::rebuild_if_needed(ImFontAtlas& atlas) {
  if (!dirty_ && baked_zoom_ == zoom_) return false;
  if (cache_) {
    // The lookup creates an empty entry when there is none, so a null atlas means this set of
    // sizes and zoom has not been built yet.
    FontAtlasCache::Entry& entry = cache_->entries[{wanted_, zoom_}];
    if (!entry.atlas) {
      entry.atlas = std::make_unique<ImFontAtlas>();
      build_into(*entry.atlas, entry.baked);
    }
    baked_ = entry.baked;
    shared_atlas_ = entry.atlas.get();
  } else {
    build_into(atlas, baked_);
  }
  baked_zoom_ = zoom_;
  dirty_ = false;
  return true;
}

void FontLibrary::build_into(ImFontAtlas& atlas, std::map<Key, ImFont*>& baked) const {
  atlas.Clear();
  baked.clear();
  for (const Key& key : wanted_) {
    // Zoom enters only here, not in the key: 1300 at zoom 1.5 is baked at 19.5 pixels and still
    // found as size 13.
    const float pixels = static_cast<float>(key.second) / 100.0f * zoom_;
    const auto it = definitions_.families.find(key.first);
    if (it == definitions_.families.end()) continue;
    ImFont* made = nullptr;
    bool first = true;
    for (const std::string& face_name : it->second) {
      const FontFace* face = definitions_.face(face_name);
      if (!face) continue;
      ImFontConfig config;
      config.FontDataOwnedByAtlas = false;  // the bytes are the program's constant data
      // The first face found makes the font; later ones are merged into it and supply only the
      // glyphs it lacks.
      config.MergeMode = !first;
      config.OversampleH = 2;
      config.OversampleV = 1;
      config.PixelSnapH = false;
      std::snprintf(config.Name, sizeof(config.Name), "%s %d", face_name.c_str(), key.second);
      // ImGui's API takes a mutable pointer but never writes when it does not own the data.
      ImFont* f = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(face->data),
                                             static_cast<int>(face->size), pixels, &config,
                                             text_glyph_ranges());
      if (first) made = f;
      first = false;
    }
    if (made) baked[key] = made;
  }
  // ImGui needs at least one font to draw with. This one is not entered in baked, so font() still
  // gives null.
  if (baked.empty()) atlas.AddFontDefault();
  atlas.Build();
}

}  // namespace vexo::fw
