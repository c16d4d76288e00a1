#include "settings/settings_json.h"

#include <array>
#include <string_view>

#include "json/json_record.h"

namespace vexo {
namespace {
constexpr std::array<std::string_view, 6> kThemeNames = {"System",       "Paper", "Night",
                                                         "Oscilloscope", "Lab",   "Draft"};
constexpr std::array<std::string_view, 2> kButtonStyleNames = {"Filled", "Hairline"};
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
  w.begin_object();
  w.key("theme");
  write_theme(w, v.theme);
  w.field_f32("font_size", v.font_size);
  w.key("buttons");
  write_button_style(w, v.buttons);
  w.field_f32("scale", v.scale);
  w.end_object();
}

Result<fw::Settings> read_settings(json::Reader& r) {
  fw::Settings v;
  const json::Member members[] = {
      json::with_default<read_theme>("theme", v.theme),
      json::with_default<json::read_f32>("font_size", v.font_size),
      json::with_default<read_button_style>("buttons", v.buttons),
      json::with_default<json::read_f32>("scale", v.scale),
  };
  return json::value_or_error(json::read_record(r, "struct Settings", members), std::move(v));
}

bool same_settings(const fw::Settings& a, const fw::Settings& b) {
  return a.theme == b.theme && a.font_size == b.font_size && a.buttons == b.buttons &&
         a.scale == b.scale;
}

}  // namespace vexo
