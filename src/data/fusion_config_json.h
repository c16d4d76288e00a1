#pragma once
// Stored form of the fusion settings: FusionConfig (31 members; the inputs, the lever arm,
// the noise model and the gates required), InputRef (channel null when none, mult required),
// MonoConfig (every member with its default).

#include "base/result.h"
#include "data/fusion_config.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo {

void write_fusion_config(json::Writer& w, const FusionConfig& v);
Result<FusionConfig> read_fusion_config(json::Reader& r);

void write_input_ref(json::Writer& w, const InputRef& v);
Result<InputRef> read_input_ref(json::Reader& r);

void write_mono_config(json::Writer& w, const MonoConfig& v);
Result<MonoConfig> read_mono_config(json::Reader& r);

}  // namespace vexo
