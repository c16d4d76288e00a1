/*
 * Maps alias records to and from JSON through one field table per record, which the writer and the
 * reader share, so key names and defaults are stated once. The candidate codec lets the alias
 * table nest a list of candidates.
 */
#include "data/alias_config_json.h"

#include "json/json_record.h"

namespace vexo {
namespace {

// Writing deduces a const Self from its argument, while reading names the plain type, so the same
// references can be filled in.
template <class Self>
auto alias_candidate_table(Self& v) {
  using json::F64;
  using json::NullAsDefault;
  return json::table(json::required<json::Text>("channel", v.channel),
                     json::with_default<NullAsDefault<F64>>("scale", v.scale),
                     json::with_default<NullAsDefault<F64>>("offset", v.offset));
}

using CandidateCodec = json::Codec<read_alias_candidate, write_alias_candidate>;

template <class Self>
auto alias_config_table(Self& v) {
  // An absent candidates key leaves the list at its default, whereas an absent target is an error.
  return json::table(json::required<json::Text>("target", v.target),
                     json::with_default<json::List<CandidateCodec>>("candidates", v.candidates));
}

}  // namespace

void write_alias_candidate(json::Writer& w, const AliasCandidate& v) {
  json::write_record(w, alias_candidate_table(v));
}

Result<AliasCandidate> read_alias_candidate(json::Reader& r) {
  // scale 1.0, offset 0.0 when absent
  return json::read_with<AliasCandidate>(r, "struct AliasCandidate",
                                         alias_candidate_table<AliasCandidate>);
}

void write_alias_config(json::Writer& w, const AliasConfig& v) {
  json::write_record(w, alias_config_table(v));
}

Result<AliasConfig> read_alias_config(json::Reader& r) {
  return json::read_with<AliasConfig>(r, "struct AliasConfig", alias_config_table<AliasConfig>);
}

}  // namespace vexo
