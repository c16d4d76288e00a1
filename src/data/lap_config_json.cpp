/*
 * Converts the lap-split settings to and from JSON records. Each record has one member table, and
 * its write and read functions both go through that table, so the two directions keep the same
 * names and order. The table for the whole configuration nests the trigger, gate and
 * standing-start records by naming their read and write functions as codecs.
 */
#include "data/lap_config_json.h"

namespace vexo {
namespace {

// Listed in the order TriggerEdge declares its values, since the codec gets only this array to
// pair names with values; keep the two in step.
constexpr std::array<std::string_view, 3> kTriggerEdgeNames = {"Rising", "Falling", "Both"};
using TriggerEdgeCodec = json::UnitEnum<TriggerEdge, kTriggerEdgeNames>;

// Self is deduced as const TriggerConfig when writing and given as TriggerConfig when reading, so
// one table serves both.
template <class Self>
auto trigger_config_table(Self& v) {
  return json::table(json::required<json::Text>("channel", v.channel),
                     json::required<json::NullAsNan<json::F64>>("threshold", v.threshold),
                     json::with_default<TriggerEdgeCodec>("edge", v.edge));
}

template <class Self>
auto lap0_config_table(Self& v) {
  using Speed = json::NullAsNan<json::F64>;
  // Both speeds are required once the record exists; a configuration without standing starts
  // leaves the whole lap0 record empty instead.
  return json::table(json::required<Speed>("stop_kmh", v.stop_kmh),
                     json::required<Speed>("go_kmh", v.go_kmh));
}

template <class Self>
auto lap_config_table(Self& v) {
  using json::Codec;
  using json::Optional;
  using json::with_default;
  return json::table(
      with_default<json::List<json::F64>>("manual", v.manual),
      with_default<Optional<Codec<read_trigger_config, write_trigger_config>>>("trigger",
                                                                               v.trigger),
      with_default<Optional<Codec<read_gate_config, write_gate_config>>>("gate", v.gate),
      with_default<json::NullAsDefault<json::F64>>("min_lap_s", v.min_lap_s),
      with_default<Optional<Codec<read_lap0_config, write_lap0_config>>>("lap0", v.lap0));
}

}  // namespace

void write_trigger_config(json::Writer& w, const TriggerConfig& v) {
  json::write_record(w, trigger_config_table(v));
}

Result<TriggerConfig> read_trigger_config(json::Reader& r) {
  return json::read_with<TriggerConfig>(r, "struct TriggerConfig",
                                        trigger_config_table<TriggerConfig>);
}

void write_gate_config(json::Writer& w, const GateConfig& v) {
  json::write_record(w, point_pair_table(v));
}

Result<GateConfig> read_gate_config(json::Reader& r) {
  return json::read_with<GateConfig>(r, "struct GateConfig", point_pair_table<GateConfig>);
}

void write_lap0_config(json::Writer& w, const Lap0Config& v) {
  json::write_record(w, lap0_config_table(v));
}

Result<Lap0Config> read_lap0_config(json::Reader& r) {
  return json::read_with<Lap0Config>(r, "struct Lap0Config", lap0_config_table<Lap0Config>);
}

void write_lap_config(json::Writer& w, const LapConfig& v) {
  json::write_record(w, lap_config_table(v));
}

Result<LapConfig> read_lap_config(json::Reader& r) {
  // min_lap_s defaults to 5.0, the rest to empty
  return json::read_with<LapConfig>(r, "struct LapConfig", lap_config_table<LapConfig>);
}

}  // namespace vexo
