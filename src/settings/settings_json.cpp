/*
 * Stores the appearance settings as a record of four members, with the theme and button style
 * written by name, and compares two such records.
 */
#include "settings/settings_json.h"

#include <array>
#include <string_view>

#include "json/json_record.h"

namespace vexo {
namespace {
// Positions follow the enumerators of fw::Theme. The older names "Light" and "Dark" are not
// listed: theme_from_name handles them.
constexpr std::array<std::string_view, 6> kThemeNames = {"System",       "Paper", "Night",
                                                         "Oscilloscope", "Lab",   "Draft"};
constexpr std::array<std::string_view, 2> kButtonStyleNames = {"Filled", "Hairline"};

template <class Self>
auto settings_table(Self& v) {
  using json::with_default;
  // An absent member takes its default, but a null number is refused, so callers must make
  // font_size and scale finite before writing.
  return json::table(
      with_default<json::Codec<read_theme, write_theme>>("theme", v.theme),
      with_default<json::F32>("font_size", v.font_size),
      with_default<json::Codec<read_button_style, write_button_style>>("buttons", v.buttons),
      with_default<json::F32>("scale", v.scale));
}

}  // namespace

void write_theme(json::Writer& w, fw::Theme theme) {
  json::write_unit_enum(w, kThemeNames, theme);
}

Result<fw::Theme> read_theme(json::Reader& r) {
  return json::read_unit_enum<fw::Theme>(r, kThemeNames);
}

void write_button_style(json::Writer& w, fw::ButtonStyle style) {
  json::write_unit_enum(w, kButtonStyleNames, style);
}

Result<fw::ButtonStyle> read_button_style(json::Reader& r) {
  return json::read_unit_enum<fw::ButtonStyle>(r, kButtonStyleNames);
}

void write_settings(json::Writer& w, const fw::Settings& v) {
  json::write_record(w, settings_table(v));
}

Result<fw::Settings> read_settings(json::Reader& r) {
  return json::read_with<fw::Settings>(r, "struct Settings", settings_table<fw::Settings>);
}

// Compares floats exactly, so a NaN makes a record differ even from itself. A field added to
// fw::Settings belongs here too: otherwise a change in it alone would still look like the
// untouched default, and a legacy name could replace the theme.
bool same_settings(const fw::Settings& a, const fw::Settings& b) {
  return a.theme == b.theme && a.font_size == b.font_size && a.buttons == b.buttons &&
         a.scale == b.scale;
}

}  // namespace vexo
