#pragma once
// Stored form of the framework's appearance settings, kept apart from the framework so that
// it is read and written without a window:
//   Settings     theme ("Paper"), font_size (13.0), buttons ("Filled"), scale (1.0)
//   Theme        "System", "Paper", "Night", "Oscilloscope", "Lab" or "Draft"
//   ButtonStyle  "Filled" or "Hairline"
// No member is required; an absent one keeps the value above.

#include "VexoFramework/appearance.h"
#include "base/result.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo {

void write_theme(json::Writer& w, fw::Theme theme);
Result<fw::Theme> read_theme(json::Reader& r);

void write_button_style(json::Writer& w, fw::ButtonStyle style);
Result<fw::ButtonStyle> read_button_style(json::Reader& r);

void write_settings(json::Writer& w, const fw::Settings& v);
Result<fw::Settings> read_settings(json::Reader& r);

// Whole-record equality; the framework's record has no comparison of its own.
bool same_settings(const fw::Settings& a, const fw::Settings& b);

}  // namespace vexo
