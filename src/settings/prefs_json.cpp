#include "settings/prefs_json.h"

#include "data/lang_json.h"
#include "data/lap_config_json.h"
#include "json/json_record.h"
#include "settings/settings_json.h"

namespace vexo {

void write_prefs(json::Writer& w, const Prefs& v) {
  w.begin_object();
  w.key("appearance");
  write_settings(w, v.appearance);
  w.key("lang");
  write_lang(w, v.lang);
  w.field_opt_string("last_file", v.last_file);
  w.field_f64("vbo_utc_offset_h", v.vbo_utc_offset_h);
  w.field_bool("hide_about_on_startup", v.hide_about_on_startup);
  w.key("lap0");
  json::write_optional(w, v.lap0, write_lap0_config);
  // Absent rather than null: a file that never named a server keeps its exact text.
  if (v.map_tiles_plan_url) w.field_opt_string("map_tiles_plan_url", v.map_tiles_plan_url);
  if (v.map_tiles_satellite_url) {
    w.field_opt_string("map_tiles_satellite_url", v.map_tiles_satellite_url);
  }
  if (v.openf1_api_base) w.field_opt_string("openf1_api_base", v.openf1_api_base);
  w.end_object();
}

Result<Prefs> read_prefs(json::Reader& r) {
  Prefs v;
  const json::Member members[] = {
      json::with_default<read_settings>("appearance", v.appearance),
      json::with_default<json::read_optional<json::read_text>>("theme", v.theme),
      json::with_default<read_lang>("lang", v.lang),
      json::with_default<json::read_optional<json::read_text>>("last_file", v.last_file),
      json::null_as_default<json::read_f64>("vbo_utc_offset_h", v.vbo_utc_offset_h),
      json::with_default<json::read_bool>("hide_about_on_startup", v.hide_about_on_startup),
      json::with_default<json::read_optional<read_lap0_config>>("lap0", v.lap0),
      json::with_default<json::read_optional<json::read_text>>("map_tiles_plan_url",
                                                               v.map_tiles_plan_url),
      json::with_default<json::read_optional<json::read_text>>("map_tiles_satellite_url",
                                                               v.map_tiles_satellite_url),
      json::with_default<json::read_optional<json::read_text>>("openf1_api_base",
                                                               v.openf1_api_base),
  };
  return json::value_or_error(json::read_record(r, "struct Prefs", members), std::move(v));
}

}  // namespace vexo
