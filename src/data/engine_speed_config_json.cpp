/*
 * Stores the analyser settings as a JSON record and loads them back, both directions going through
 * one table that ties each key to its member, so the two cannot drift apart.
 */
#include "data/engine_speed_config_json.h"

#include "json/json_record.h"

namespace vexo {
namespace {

// Same order as the enumerators: Instantane is 0, Rainfall 1.
constexpr std::array<std::string_view, 2> kAnalyseurModeNames = {"Instantane", "Rainfall"};

// `Self` is deduced as const when writing and named as the plain struct when reading, so one table
// serves both.
template <class Self>
auto engine_speed_config_table(Self& v) {
  using json::F32;
  using json::F64;
  using json::NullAsDefault;
  using json::with_default;
  return json::table(
      with_default<json::Bool>("open", v.open),
      with_default<json::UnitEnum<AnalyseurMode, kAnalyseurModeNames>>("mode", v.mode),
      with_default<json::U64>("nfft", v.nfft),
      with_default<NullAsDefault<F64>>("duree_s", v.duree_s),
      with_default<NullAsDefault<F32>>("plage_db", v.plage_db),
      with_default<NullAsDefault<F64>>("pics_min", v.pics_min),
      with_default<NullAsDefault<F64>>("pics_max", v.pics_max),
      with_default<NullAsDefault<F64>>("saut_max_pct", v.saut_max_pct),
      with_default<json::Bool>("estimer_regime", v.estimer_regime),
      with_default<json::U32>("cylindres", v.cylindres));
}

}  // namespace

void write_analyseur_config(json::Writer& w, const AnalyseurConfig& v) {
  json::write_record(w, engine_speed_config_table(v));
}

Result<AnalyseurConfig> read_analyseur_config(json::Reader& r) {
  // The template argument is spelled out because a function template passed by name gives nothing
  // to deduce `Self` from.
  return json::read_with<AnalyseurConfig>(r, "struct AnalyseurConfig",
                                          engine_speed_config_table<AnalyseurConfig>);
}

}  // namespace vexo
