#include "data/alias_config_json.h"

#include "json/json_record.h"

namespace vexo {

void write_alias_candidate(json::Writer& w, const AliasCandidate& v) {
  w.begin_object();
  w.field_string("channel", v.channel);
  w.field_f64("scale", v.scale);
  w.field_f64("offset", v.offset);
  w.end_object();
}

Result<AliasCandidate> read_alias_candidate(json::Reader& r) {
  AliasCandidate v;  // scale 1.0, offset 0.0 when absent
  const json::Member members[] = {
      json::required<json::read_text>("channel", v.channel),
      json::null_as_default<json::read_f64>("scale", v.scale),
      json::null_as_default<json::read_f64>("offset", v.offset),
  };
  return json::value_or_error(json::read_record(r, "struct AliasCandidate", members), std::move(v));
}

void write_alias_config(json::Writer& w, const AliasConfig& v) {
  w.begin_object();
  w.field_string("target", v.target);
  w.key("candidates");
  json::write_list(w, v.candidates, write_alias_candidate);
  w.end_object();
}

Result<AliasConfig> read_alias_config(json::Reader& r) {
  AliasConfig v;
  const json::Member members[] = {
      json::required<json::read_text>("target", v.target),
      json::with_default<json::read_list<read_alias_candidate>>("candidates", v.candidates),
  };
  return json::value_or_error(json::read_record(r, "struct AliasConfig", members), std::move(v));
}

}  // namespace vexo
