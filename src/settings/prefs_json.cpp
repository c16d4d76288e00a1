/*
 * Maps the preferences record to JSON through one table of members shared by the writer and the
 * reader. Six members are written at each save, and the server addresses follow only when set. The
 * legacy theme is bound for reading alone, so an old file still delivers it to the migration done
 * after loading.
 */
#include "settings/prefs_json.h"

#include "data/lang_json.h"
#include "data/lap_config_json.h"
#include "json/json_record.h"
#include "settings/settings_json.h"

namespace vexo {
namespace {

// Self is const Prefs when writing and Prefs when reading, which lets the same bindings serve as
// source or destination.
template <class Self>
auto prefs_table(Self& v) {
  using json::Optional;
  using json::with_default;
  // Absent rather than null: a file that never named a server keeps its exact text.
  using ServerUrl = json::OmittedWhenEmpty<Optional<json::Text>>;
  // The legacy theme and the lap-zero thresholds are not the user's record: they are bound
  // from their own members, at their place in the file.
  auto& u = v.user;
  // The order here is the order in the file. An unset last_file is written as null, while an unset
  // map_tiles_plan_url leaves no key at all. A null vbo_utc_offset_h takes the default instead of
  // failing the whole record.
  return json::table(
      with_default<json::Codec<read_settings, write_settings>>("appearance", u.appearance),
      with_default<json::ReadOnly<Optional<json::Text>>>("theme", v.theme),
      with_default<json::Codec<read_lang, write_lang>>("lang", u.lang),
      with_default<Optional<json::Text>>("last_file", u.last_file),
      with_default<json::NullAsDefault<json::F64>>("vbo_utc_offset_h", u.vbo_utc_offset_h),
      with_default<json::Bool>("hide_about_on_startup", u.hide_about_on_startup),
      with_default<Optional<json::Codec<read_lap0_config, write_lap0_config>>>("lap0", v.lap0),
      with_default<ServerUrl>("map_tiles_plan_url", u.map_tiles_plan_url),
      with_default<ServerUrl>("map_tiles_satellite_url", u.map_tiles_satellite_url),
      with_default<ServerUrl>("openf1_api_base", u.openf1_api_base),
      with_default<ServerUrl>("open_meteo_api_base", u.open_meteo_api_base),
      with_default<ServerUrl>("opentopodata_api_base", u.opentopodata_api_base),
      with_default<ServerUrl>("maptiler_api_base", u.maptiler_api_base),
      with_default<ServerUrl>("rtk_euref_archive", u.rtk_euref_archive),
      with_default<ServerUrl>("rtk_noaa_cors_archive", u.rtk_noaa_cors_archive),
      with_default<ServerUrl>("rtk_igs_broadcast_archive", u.rtk_igs_broadcast_archive),
      with_default<ServerUrl>("rtk_ngs_coordinates", u.rtk_ngs_coordinates),
      with_default<ServerUrl>("rtk_epn_station_file", u.rtk_epn_station_file),
      with_default<ServerUrl>("rtk_noaa_cors_sites", u.rtk_noaa_cors_sites),
      with_default<ServerUrl>("rtk_ntrip_caster", u.rtk_ntrip_caster));
}

}  // namespace

void write_prefs(json::Writer& w, const Prefs& v) {
  json::write_record(w, prefs_table(v));
}

Result<Prefs> read_prefs(json::Reader& r) {
  // The table's template argument is spelled out because a function template passed as an argument
  // has nothing to deduce it from.
  return json::read_with<Prefs>(r, "struct Prefs", prefs_table<Prefs>);
}

}  // namespace vexo
