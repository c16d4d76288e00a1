#pragma once
// Stored forms of the channel aliases, shared by the layout file and the V3D header:
//   AliasConfig     target (required), candidates ([] by default)
//   AliasCandidate  channel (required), scale (1.0), offset (0.0)
// A list of aliases is read with json::read_list<read_alias_config> and written with
// json::write_list(w, list, write_alias_config).

#include "base/result.h"
#include "data/alias_config.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo {

void write_alias_candidate(json::Writer& w, const AliasCandidate& v);
Result<AliasCandidate> read_alias_candidate(json::Reader& r);

void write_alias_config(json::Writer& w, const AliasConfig& v);
Result<AliasConfig> read_alias_config(json::Reader& r);

}  // namespace vexo
