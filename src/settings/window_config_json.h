#pragma once
// Stored form of the plot windows and their curves, with the enumerations they hold.
//   WindowConfig  title, y_layout, curves required; 49 more members with defaults
//   CurveConfig   channel, color, filter required; 9 more members with defaults

#include "base/result.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "settings/layout_config.h"

namespace vexo {

void write_window_config(json::Writer& w, const WindowConfig& v);
Result<WindowConfig> read_window_config(json::Reader& r);

void write_curve_config(json::Writer& w, const CurveConfig& v);
Result<CurveConfig> read_curve_config(json::Reader& r);

}  // namespace vexo
