#include "settings/prefs_json.h"

#include "data/lang_json.h"
#include "data/lap_config_json.h"
#include "json/json_record.h"
#include "settings/settings_json.h"

namespace vexo {
namespace {

template <class Self>
auto prefs_table(Self& v) {
  using json::Optional;
  using json::with_default;
  // Absent rather than null: a file that never named a server keeps its exact text.
  using ServerUrl = json::OmittedWhenEmpty<Optional<json::Text>>;
  return json::table(
      with_default<json::Codec<read_settings, write_settings>>("appearance", v.appearance),
      with_default<json::ReadOnly<Optional<json::Text>>>("theme", v.theme),
      with_default<json::Codec<read_lang, write_lang>>("lang", v.lang),
      with_default<Optional<json::Text>>("last_file", v.last_file),
      with_default<json::NullAsDefault<json::F64>>("vbo_utc_offset_h", v.vbo_utc_offset_h),
      with_default<json::Bool>("hide_about_on_startup", v.hide_about_on_startup),
      with_default<Optional<json::Codec<read_lap0_config, write_lap0_config>>>("lap0", v.lap0),
      with_default<ServerUrl>("map_tiles_plan_url", v.map_tiles_plan_url),
      with_default<ServerUrl>("map_tiles_satellite_url", v.map_tiles_satellite_url),
      with_default<ServerUrl>("openf1_api_base", v.openf1_api_base),
      with_default<ServerUrl>("open_meteo_api_base", v.open_meteo_api_base),
      with_default<ServerUrl>("opentopodata_api_base", v.opentopodata_api_base),
      with_default<ServerUrl>("maptiler_api_base", v.maptiler_api_base));
}

}  // namespace

void write_prefs(json::Writer& w, const Prefs& v) {
  json::write_record(w, prefs_table(v));
}

Result<Prefs> read_prefs(json::Reader& r) {
  return json::read_with<Prefs>(r, "struct Prefs", prefs_table<Prefs>);
}

}  // namespace vexo
