#pragma once
// Stored form of the corner thresholds, in plot windows and map states:
//   CornerConfig  {"r_enter": f64, "min_angle_deg": f64, "merge_gap_m": f64}, all three
//                 required; also read from an array of the three numbers in that order.
// An optional one (`json::read_optional<read_corner_config>`) is null or that object.

#include "base/result.h"
#include "data/corner_config.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo {

void write_corner_config(json::Writer& w, const CornerConfig& v);
Result<CornerConfig> read_corner_config(json::Reader& r);

}  // namespace vexo
