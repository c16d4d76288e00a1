#pragma once
// Stored form of the engine-sound analyser's settings; every member has its default.

#include "base/result.h"
#include "data/engine_speed_config.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo {

void write_analyseur_config(json::Writer& w, const AnalyseurConfig& v);
Result<AnalyseurConfig> read_analyseur_config(json::Reader& r);

}  // namespace vexo
