#pragma once
// Stored forms of the lap-split settings, shared by the layout file and the V3D header.
// Members are written in declaration order, an absent optional record as null:
//   LapConfig      manual ([] by default), trigger (null), gate (null), min_lap_s (5.0), lap0
//   (null) TriggerConfig  channel (required), threshold (required), edge ("Rising") GateConfig a,
//   b: [latitude, longitude] each, both required Lap0Config     stop_kmh, go_kmh, both required
//   TriggerEdge    "Rising", "Falling" or "Both"
// The writers follow the writer's form (compact or pretty).

#include "base/result.h"
#include "data/lap_config.h"
#include "json/json_reader.h"
#include "json/json_record.h"
#include "json/json_writer.h"

namespace vexo {

void write_trigger_config(json::Writer& w, const TriggerConfig& v);
Result<TriggerConfig> read_trigger_config(json::Reader& r);

void write_gate_config(json::Writer& w, const GateConfig& v);
Result<GateConfig> read_gate_config(json::Reader& r);

// The members of a gate, two [latitude, longitude] points `a` and `b`: also the stored form of
// a circuit's segments, whose errors name their own record.
template <class Self>
auto point_pair_table(Self& v) {
  using Point = json::Array<json::F64, 2>;
  return json::table(json::required<Point>("a", v.a), json::required<Point>("b", v.b));
}

void write_lap0_config(json::Writer& w, const Lap0Config& v);
Result<Lap0Config> read_lap0_config(json::Reader& r);

void write_lap_config(json::Writer& w, const LapConfig& v);
Result<LapConfig> read_lap_config(json::Reader& r);

}  // namespace vexo
