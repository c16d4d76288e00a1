#pragma once
// Stored forms of the enumerations and small values of the plot windows and the layout, each
// by variant name:
//   PlotKind, CursorMode, ValueMode, XAxisMode, XyMode, XyMarker, SegMode, PsdWindow,
//   TrendStat, WindowArrangement, MapBackground   "Name" (also {"Name":null})
//   YLayout     "SharedAuto" … or {"SharedFixed":{"min":…,"max":…}}
//   CurveYMode  "AutoFull", "AutoVisible" or {"Fixed":{"min":…,"max":…}}
//   RefLine     "Min", "Max", "Avg" or {"Custom":value}
//   CurveColor  [r, g, b, a], each 0 to 255
//   StoredRect  [left, top, width, height], 32-bit numbers
// A bound or a custom line that is not a finite number is written as null and read back as
// NaN, so that one odd value does not void the layout holding it.

#include <optional>

#include "base/result.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "settings/layout_config.h"

namespace vexo {

void write_plot_kind(json::Writer& w, PlotKind v);
Result<PlotKind> read_plot_kind(json::Reader& r);

void write_y_layout(json::Writer& w, const YLayout& v);
Result<YLayout> read_y_layout(json::Reader& r);

void write_curve_y_mode(json::Writer& w, const CurveYMode& v);
Result<CurveYMode> read_curve_y_mode(json::Reader& r);

void write_cursor_mode(json::Writer& w, CursorMode v);
Result<CursorMode> read_cursor_mode(json::Reader& r);

void write_value_mode(json::Writer& w, ValueMode v);
Result<ValueMode> read_value_mode(json::Reader& r);

void write_x_axis_mode(json::Writer& w, XAxisMode v);
Result<XAxisMode> read_x_axis_mode(json::Reader& r);

void write_xy_mode(json::Writer& w, XyMode v);
Result<XyMode> read_xy_mode(json::Reader& r);

void write_xy_marker(json::Writer& w, XyMarker v);
Result<XyMarker> read_xy_marker(json::Reader& r);

void write_ref_line(json::Writer& w, const RefLine& v);
Result<RefLine> read_ref_line(json::Reader& r);

void write_seg_mode(json::Writer& w, SegMode v);
Result<SegMode> read_seg_mode(json::Reader& r);

void write_psd_window(json::Writer& w, PsdWindow v);
Result<PsdWindow> read_psd_window(json::Reader& r);

void write_trend_stat(json::Writer& w, TrendStat v);
Result<TrendStat> read_trend_stat(json::Reader& r);

void write_window_arrangement(json::Writer& w, WindowArrangement v);
Result<WindowArrangement> read_window_arrangement(json::Reader& r);

void write_map_background(json::Writer& w, MapBackground v);
Result<MapBackground> read_map_background(json::Reader& r);

void write_curve_color(json::Writer& w, const CurveColor& v);
Result<CurveColor> read_curve_color(json::Reader& r);

void write_stored_rect(json::Writer& w, const StoredRect& v);
Result<StoredRect> read_stored_rect(json::Reader& r);
// null, or four numbers; a rectangle with a null element (a non-finite value when it was
// written) reads as no rectangle, so the window is placed afresh instead of the layout being
// lost.
Result<std::optional<StoredRect>> read_optional_stored_rect(json::Reader& r);
void write_optional_stored_rect(json::Writer& w, const std::optional<StoredRect>& v);

}  // namespace vexo
