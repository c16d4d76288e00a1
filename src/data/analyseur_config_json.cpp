/*
 * Stores the analyser settings as a JSON object and reads them back. Writer and reader keep
 * separate lists of the same keys, so a new setting has to be added to both, under the same name.
 */
#include "data/analyseur_config_json.h"

#include "json/json_record.h"

namespace vexo {
namespace {

// These strings are the stored form, and position is their only link to AnalyseurMode, so the
// order must follow the enumerators.
constexpr std::array<std::string_view, 2> kAnalyseurModeNames = {"Instantane", "Rainfall"};

Result<AnalyseurMode> read_analyseur_mode(json::Reader& r) {
  return json::read_unit_enum<AnalyseurMode>(r, kAnalyseurModeNames);
}

}  // namespace

void write_analyseur_config(json::Writer& w, const AnalyseurConfig& v) {
  w.begin_object();
  w.field_bool("open", v.open);
  w.key("mode");
  json::write_unit_enum(w, kAnalyseurModeNames, v.mode);
  w.field_u64("nfft", v.nfft);
  w.field_f64("duree_s", v.duree_s);
  w.field_f32("plage_db", v.plage_db);
  w.field_f64("pics_min", v.pics_min);
  w.field_f64("pics_max", v.pics_max);
  w.field_f64("saut_max_pct", v.saut_max_pct);
  w.field_bool("estimer_regime", v.estimer_regime);
  w.field_u32("cylindres", v.cylindres);
  w.end_object();
}

Result<AnalyseurConfig> read_analyseur_config(json::Reader& r) {
  // Members point into this default-constructed value, so a key that is absent keeps the default
  // of its field. The floating-point fields also accept null, which is how the writer stores a
  // non-finite number.
  AnalyseurConfig v;
  const json::Member members[] = {
      json::with_default<json::read_bool>("open", v.open),
      json::with_default<read_analyseur_mode>("mode", v.mode),
      json::with_default<json::read_u64>("nfft", v.nfft),
      json::null_as_default<json::read_f64>("duree_s", v.duree_s),
      json::null_as_default<json::read_f32>("plage_db", v.plage_db),
      json::null_as_default<json::read_f64>("pics_min", v.pics_min),
      json::null_as_default<json::read_f64>("pics_max", v.pics_max),
      json::null_as_default<json::read_f64>("saut_max_pct", v.saut_max_pct),
      json::with_default<json::read_bool>("estimer_regime", v.estimer_regime),
      json::with_default<json::read_u32>("cylindres", v.cylindres),
  };
  return json::value_or_error(json::read_record(r, "struct AnalyseurConfig", members),
                              std::move(v));
}

}  // namespace vexo
