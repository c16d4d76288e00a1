/*
 * Loads and saves the user's preferences as one JSON document. Loading reads the file under a size
 * limit and parses it; if either step fails, the layout source supplies a theme and language over
 * the defaults, and otherwise a legacy theme name is folded into the appearance. Saving replaces
 * non-finite numbers in a copy, formats it and writes the file atomically. The forms without a
 * path use the one in the profile folder.
 */
#include "settings/prefs.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "base/atomic_file.h"
#include "base/platform.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "settings/prefs_json.h"
#include "settings/settings_file_limit.h"
#include "settings/settings_json.h"

namespace vexo {
namespace {

// A file beyond the limit is treated as absent, like any other unusable file.
std::optional<Prefs> read_prefs_file(const std::filesystem::path& file) {
  auto bytes = read_file_bytes_at_most(file, kSettingsFileLimitBytes);
  if (!bytes) return std::nullopt;
  // The view borrows from `bytes`, which must therefore live until parsing is done.
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  auto prefs = json::read_document(text, read_prefs);
  if (!prefs) return std::nullopt;
  return std::move(prefs).value();
}

// The old name wins only over an untouched appearance: "Light" with the defaults gives Paper, but
// with a font size of 15 the stored theme stays. The name is cleared in both cases, so nothing
// later can apply it again.
void migrate_legacy_theme(Prefs& prefs) {
  if (prefs.theme && same_settings(prefs.user.appearance, default_appearance())) {
    prefs.user.appearance.theme = theme_from_name(*prefs.theme);
  }
  prefs.theme.reset();
}

Prefs prefs_from_layout(const std::optional<LayoutPrefs>& layout) {
  Prefs prefs;
  if (layout) {
    prefs.user.appearance.theme =
        layout->theme ? theme_from_name(*layout->theme) : fw::Theme::Night;
    prefs.user.lang = layout->lang;
  }
  return prefs;
}

// A non-finite number would be written as null, which the reader refuses for these
// members: the whole file would then be lost at the next start. Such values are written
// as their defaults instead.
Prefs finite_for_writing(Prefs prefs) {
  const fw::Settings defaults = default_appearance();
  fw::Settings& appearance = prefs.user.appearance;
  if (!std::isfinite(appearance.font_size)) appearance.font_size = defaults.font_size;
  if (!std::isfinite(appearance.scale)) appearance.scale = defaults.scale;
  if (!std::isfinite(prefs.user.vbo_utc_offset_h)) prefs.user.vbo_utc_offset_h = 0.0;
  // The two thresholds stand or fall together: if stop_kmh is NaN and go_kmh is 5, the whole
  // record is dropped.
  if (prefs.lap0 && !(std::isfinite(prefs.lap0->stop_kmh) && std::isfinite(prefs.lap0->go_kmh))) {
    prefs.lap0.reset();
  }
  return prefs;
}

}  // namespace

fw::Theme theme_from_name(std::string_view name) {
  struct Named {
    std::string_view name;
    fw::Theme theme;
  };
  constexpr std::array<Named, 8> kNames = {{
      {"System", fw::Theme::System},
      {"Paper", fw::Theme::Paper},
      {"Light", fw::Theme::Paper},
      {"Night", fw::Theme::Night},
      {"Dark", fw::Theme::Night},
      {"Oscilloscope", fw::Theme::Oscilloscope},
      {"Lab", fw::Theme::Lab},
      {"Draft", fw::Theme::Draft},
  }};
  // The comparison is case-sensitive, so "paper" matches nothing and falls through to Night.
  for (const auto& n : kNames) {
    if (n.name == name) return n.theme;
  }
  return fw::Theme::Night;
}

std::filesystem::path prefs_file_path() {
  if (auto dir = platform::user_profile_dir()) return *dir / ".vexo3d_viewer_prefs.json";
  return {};
}

Prefs load_prefs() {
  return load_prefs([]() -> std::optional<LayoutPrefs> { return std::nullopt; });
}

Prefs load_prefs(LayoutPrefsSource layout) {
  return load_prefs_from(prefs_file_path(), layout);
}

Prefs load_prefs_from(const std::filesystem::path& file, LayoutPrefsSource layout) {
  std::optional<Prefs> prefs = read_prefs_file(file);
  // The layout source is called only on this path; with a usable preferences file the layout is
  // never consulted.
  if (!prefs) return prefs_from_layout(layout());
  migrate_legacy_theme(*prefs);
  return std::move(*prefs);
}

void save_prefs(const Prefs& prefs) {
  save_prefs_to(prefs_file_path(), prefs);
}

void save_prefs_to(const std::filesystem::path& file, const Prefs& prefs) {
  // finite_for_writing takes its argument by value, so the replacements reach the file but not the
  // caller's preferences.
  const std::string text =
      json::write_document(finite_for_writing(prefs), json::Form::Pretty, write_prefs);
  (void)write_file_atomic(file, text);
}

}  // namespace vexo
