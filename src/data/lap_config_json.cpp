#include "data/lap_config_json.h"

#include "json/json_record.h"

namespace vexo {
namespace {

constexpr std::array<std::string_view, 3> kTriggerEdgeNames = {"Rising", "Falling", "Both"};

// A (latitude, longitude) point: [lat, lon].
void write_point(json::Writer& w, const std::array<double, 2>& p) {
  json::write_list(w, p, json::write_f64);
}

}  // namespace

void write_trigger_edge(json::Writer& w, TriggerEdge edge) {
  json::write_unit_enum(w, kTriggerEdgeNames, edge);
}

Result<TriggerEdge> read_trigger_edge(json::Reader& r) {
  return json::read_unit_enum<TriggerEdge>(r, kTriggerEdgeNames);
}

void write_trigger_config(json::Writer& w, const TriggerConfig& v) {
  w.begin_object();
  w.field_string("channel", v.channel);
  w.field_f64("threshold", v.threshold);
  w.key("edge");
  write_trigger_edge(w, v.edge);
  w.end_object();
}

Result<TriggerConfig> read_trigger_config(json::Reader& r) {
  TriggerConfig v;
  const json::Member members[] = {
      json::required<json::read_text>("channel", v.channel),
      json::required_null_as_nan<json::read_f64>("threshold", v.threshold),
      json::with_default<read_trigger_edge>("edge", v.edge),
  };
  return json::value_or_error(json::read_record(r, "struct TriggerConfig", members), std::move(v));
}

void write_gate_config(json::Writer& w, const GateConfig& v) {
  w.begin_object();
  w.key("a");
  write_point(w, v.a);
  w.key("b");
  write_point(w, v.b);
  w.end_object();
}

Result<GateConfig> read_gate_config(json::Reader& r) {
  GateConfig v;
  const json::Member members[] = {
      json::required<json::read_array<json::read_f64, 2>>("a", v.a),
      json::required<json::read_array<json::read_f64, 2>>("b", v.b),
  };
  return json::value_or_error(json::read_record(r, "struct GateConfig", members), std::move(v));
}

void write_lap0_config(json::Writer& w, const Lap0Config& v) {
  w.begin_object();
  w.field_f64("stop_kmh", v.stop_kmh);
  w.field_f64("go_kmh", v.go_kmh);
  w.end_object();
}

Result<Lap0Config> read_lap0_config(json::Reader& r) {
  Lap0Config v;
  const json::Member members[] = {
      json::required_null_as_nan<json::read_f64>("stop_kmh", v.stop_kmh),
      json::required_null_as_nan<json::read_f64>("go_kmh", v.go_kmh),
  };
  return json::value_or_error(json::read_record(r, "struct Lap0Config", members), std::move(v));
}

void write_lap_config(json::Writer& w, const LapConfig& v) {
  w.begin_object();
  w.key("manual");
  json::write_list(w, v.manual, json::write_f64);
  w.key("trigger");
  json::write_optional(w, v.trigger, write_trigger_config);
  w.key("gate");
  json::write_optional(w, v.gate, write_gate_config);
  w.field_f64("min_lap_s", v.min_lap_s);
  w.key("lap0");
  json::write_optional(w, v.lap0, write_lap0_config);
  w.end_object();
}

Result<LapConfig> read_lap_config(json::Reader& r) {
  LapConfig v;  // min_lap_s defaults to 5.0, the rest to empty
  const json::Member members[] = {
      json::with_default<json::read_list<json::read_f64>>("manual", v.manual),
      json::with_default<json::read_optional<read_trigger_config>>("trigger", v.trigger),
      json::with_default<json::read_optional<read_gate_config>>("gate", v.gate),
      json::null_as_default<json::read_f64>("min_lap_s", v.min_lap_s),
      json::with_default<json::read_optional<read_lap0_config>>("lap0", v.lap0),
  };
  return json::value_or_error(json::read_record(r, "struct LapConfig", members), std::move(v));
}

}  // namespace vexo
