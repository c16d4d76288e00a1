#pragma once
// The stored form of a signal filter, shared by the layout records and the V3D header:
// "None", {"LowPass":{"cutoff_hz":5.0}} or {"MovingAverage":{"window_ms":50.0}}; the
// payload's field is required.

#include "base/result.h"
#include "data/filter.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo {

void write_filter(json::Writer& w, const Filter& filter);
Result<Filter> read_filter(json::Reader& r);

}  // namespace vexo
