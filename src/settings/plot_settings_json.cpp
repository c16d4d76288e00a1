/*
 * Converts the plot windows' enumerations and small values to and from JSON by name. A plain
 * enumeration goes through a name table whose positions stand for its enumerator values. The
 * variant types use a table in the order of their alternatives: writers look the name up by the
 * active index, and readers get a position back, build that alternative and then copy in data
 * parsed on the side. Record tables bind members for both directions, so reading and writing share
 * one list. Colours and rectangles are arrays of four numbers.
 */
#include "settings/plot_settings_json.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "json/json_record.h"

namespace vexo {
namespace {

using json::VariantKind;

// A name's position is its enumerator's value, here and in the tables below, so the order must
// follow the enum declaration. Swapping two names would make existing files read as the wrong kind
// without any error.
constexpr std::array<std::string_view, 16> kPlotKindNames = {
    "Time", "Xy",    "Table", "Histogram", "Psd",          "Rainfall",    "Xyz",          "Gg",
    "Bars", "Gauge", "Value", "LapReport", "CornerReport", "DeltaReport", "SessionStats", "Trend"};
constexpr std::array<std::string_view, 5> kCursorModeNames = {
    "Vertical", "Horizontal", "Intersection", "MultipleCross", "SingleCross"};
constexpr std::array<std::string_view, 3> kValueModeNames = {"Right", "Left", "Follow"};
constexpr std::array<std::string_view, 3> kXAxisModeNames = {"Time", "Distance", "Position"};
constexpr std::array<std::string_view, 3> kXyModeNames = {"Graph", "Smooth", "Percent"};
constexpr std::array<std::string_view, 6> kXyMarkerNames = {"Circle", "Diamond", "Square",
                                                            "Cross",  "Plus",    "Asterisk"};
constexpr std::array<std::string_view, 3> kSegModeNames = {"Sectors", "Corners", "Step"};
constexpr std::array<std::string_view, 3> kPsdWindowNames = {"Hann", "Hamming", "Rect"};
constexpr std::array<std::string_view, 4> kTrendStatNames = {"Max", "Min", "Avg", "Range"};
constexpr std::array<std::string_view, 2> kArrangementNames = {"Floating", "Tiles"};
// These strings are the stored text, not labels for display: "Aucun" must keep its spelling to
// match the files that hold it.
constexpr std::array<std::string_view, 3> kMapBackgroundNames = {"Plan", "Satellite", "Aucun"};

// Stops the build when a plot kind is added without its name. It compares the counts only, so the
// order still has to be kept by hand.
static_assert(kPlotKindNames.size() == kPlotKindCount);

// Must list the alternatives of YLayout in declaration order, because write_y_layout indexes it
// with v.index() and read_y_layout hands the position found to variant_at. "Lanes" at position 4,
// for instance, stands for alternative 4. Only SharedFixed carries data.
constexpr json::Variant kYLayoutVariants[] = {
    {"SharedAuto"},
    {"SharedAutoVisible"},
    {"SharedFixed", VariantKind::Struct},
    {"Overlay"},
    {"Lanes"},
    {"Manual"},
};
constexpr json::Variant kCurveYModeVariants[] = {
    {"AutoFull"}, {"AutoVisible"}, {"Fixed", VariantKind::Struct}};
// Custom is a Newtype: its payload is the bare number, as in {"Custom":12.5}, with no named
// members inside.
constexpr json::Variant kRefLineVariants[] = {
    {"Min"}, {"Max"}, {"Avg"}, {"Custom", VariantKind::Newtype}};

// The bounds of a fixed scale: both required; a null bound is the NaN it was written from.
template <class Self>
auto bounds_table(Self& v) {
  using Bound = json::NullAsNan<json::F64>;
  // Self is deduced const when writing and mutable when reading, so the same two bindings serve
  // both directions.
  return json::table(json::required<Bound>("min", v.min), json::required<Bound>("max", v.max));
}

// A shared scale the program fitted to the data says so with a third member, "fitted": true,
// so that it keeps following the data once read back; readers that know only "min" and "max"
// skip it and take the scale as fixed.
template <class Self>
auto shared_fixed_table(Self& v) {
  using Fitted = json::OmittedWhenEmpty<json::Bool>;
  // The flag is appended after the bounds and has a default, so a record holding only "min" and
  // "max" still reads.
  return std::tuple_cat(bounds_table(v),
                        json::table(json::with_default<Fitted>("fitted", v.fitted)));
}

// The alternative at `index` (declaration order, the order of the variant tables),
// default-constructed; the caller fills in a data alternative.
template <class Variant, std::size_t... I>
Variant variant_at(std::size_t index, std::index_sequence<I...>) {
  Variant out;
  ((index == I ? (out = std::variant_alternative_t<I, Variant>{}, 0) : 0), ...);
  return out;
}

// The index is known only at run time while std::variant_alternative_t needs a constant, so this
// overload supplies the sequence 0 to size - 1 for the other one to search.
template <class Variant>
Variant variant_at(std::size_t index) {
  return variant_at<Variant>(index, std::make_index_sequence<std::variant_size_v<Variant>>{});
}

// The array form stays the two bounds; only the object form may carry "fitted".
Result<void> read_shared_fixed(json::Reader& r, YLayoutSharedFixed& fixed) {
  constexpr std::string_view description = "struct variant YLayout::SharedFixed";
  // Peeking leaves the value in place for read_record. Anything but an object takes the table of
  // two bounds, so an array never has a place for the flag.
  if (r.peek() != json::Token::Object) {
    return json::read_record(r, description, bounds_table(fixed));
  }
  return json::read_record(r, description, shared_fixed_table(fixed));
}

}  // namespace

void write_plot_kind(json::Writer& w, PlotKind v) {
  json::write_unit_enum(w, kPlotKindNames, v);
}
Result<PlotKind> read_plot_kind(json::Reader& r) {
  return json::read_unit_enum<PlotKind>(r, kPlotKindNames);
}

void write_y_layout(json::Writer& w, const YLayout& v) {
  if (const auto* fixed = std::get_if<YLayoutSharedFixed>(&v)) {
    json::write_struct_variant(w, "SharedFixed", shared_fixed_table(*fixed));
  } else {
    // SharedFixed was handled above, so the name looked up here belongs to an alternative without
    // data and can stand as a plain string.
    w.unit_variant(kYLayoutVariants[v.index()].name);
  }
}

// The bounds are parsed into `fixed` before the alternative exists, since the position comes back
// only once the whole value is read. {"SharedFixed":{"min":0,"max":10}} fills `fixed` with 0 and
// 10, yields position 2, and the bounds are then copied into the alternative built from it. The
// callback ignores its index because one entry of the table has data.
Result<YLayout> read_y_layout(json::Reader& r) {
  YLayoutSharedFixed fixed;
  auto index = json::read_variant(r, kYLayoutVariants, [&](std::size_t) -> Result<void> {
    return read_shared_fixed(r, fixed);
  });
  // An error in the name or in the bounds leaves here, before any alternative is built.
  if (!index) return std::move(index).take_error();
  auto out = variant_at<YLayout>(*index);
  // For a name without data, such as "Lanes", get_if gives null and the unused `fixed` is dropped.
  if (auto* data = std::get_if<YLayoutSharedFixed>(&out)) *data = fixed;
  return out;
}

void write_curve_y_mode(json::Writer& w, const CurveYMode& v) {
  if (const auto* fixed = std::get_if<CurveYModeFixed>(&v)) {
    // Unlike a shared scale, a curve's fixed scale has no "fitted" flag, so the plain bounds table
    // is used.
    json::write_struct_variant(w, "Fixed", bounds_table(*fixed));
  } else {
    w.unit_variant(kCurveYModeVariants[v.index()].name);
  }
}

// Works as read_y_layout does: the bounds go into a local first and reach the result only if
// position 2, Fixed, was the one read.
Result<CurveYMode> read_curve_y_mode(json::Reader& r) {
  CurveYModeFixed fixed;
  auto index = json::read_variant(r, kCurveYModeVariants, [&](std::size_t) -> Result<void> {
    return json::read_record(r, "struct variant CurveYMode::Fixed", bounds_table(fixed));
  });
  if (!index) return std::move(index).take_error();
  auto out = variant_at<CurveYMode>(*index);
  if (auto* data = std::get_if<CurveYModeFixed>(&out)) *data = fixed;
  return out;
}

void write_cursor_mode(json::Writer& w, CursorMode v) {
  json::write_unit_enum(w, kCursorModeNames, v);
}
Result<CursorMode> read_cursor_mode(json::Reader& r) {
  return json::read_unit_enum<CursorMode>(r, kCursorModeNames);
}

void write_value_mode(json::Writer& w, ValueMode v) {
  json::write_unit_enum(w, kValueModeNames, v);
}
Result<ValueMode> read_value_mode(json::Reader& r) {
  return json::read_unit_enum<ValueMode>(r, kValueModeNames);
}

void write_x_axis_mode(json::Writer& w, XAxisMode v) {
  json::write_unit_enum(w, kXAxisModeNames, v);
}
Result<XAxisMode> read_x_axis_mode(json::Reader& r) {
  return json::read_unit_enum<XAxisMode>(r, kXAxisModeNames);
}

void write_xy_mode(json::Writer& w, XyMode v) {
  json::write_unit_enum(w, kXyModeNames, v);
}
Result<XyMode> read_xy_mode(json::Reader& r) {
  return json::read_unit_enum<XyMode>(r, kXyModeNames);
}

void write_xy_marker(json::Writer& w, XyMarker v) {
  json::write_unit_enum(w, kXyMarkerNames, v);
}
Result<XyMarker> read_xy_marker(json::Reader& r) {
  return json::read_unit_enum<XyMarker>(r, kXyMarkerNames);
}

void write_ref_line(json::Writer& w, const RefLine& v) {
  if (const auto* custom = std::get_if<RefLineCustom>(&v)) {
    // The opening and closing calls must enclose exactly one value, the payload of the variant.
    w.begin_variant("Custom");
    w.f64(custom->value);
    w.end_variant();
  } else {
    w.unit_variant(kRefLineVariants[v.index()].name);
  }
}

Result<RefLine> read_ref_line(json::Reader& r) {
  RefLineCustom custom;
  auto index = json::read_variant(r, kRefLineVariants, [&](std::size_t) -> Result<void> {
    // A non-finite value was written as null, so null is taken here as NaN; a plain read_f64 would
    // lose that round trip.
    auto value = json::read_null_as_nan<json::read_f64>(r);
    if (!value) return std::move(value).take_error();
    custom.value = *value;
    return Ok();
  });
  if (!index) return std::move(index).take_error();
  auto out = variant_at<RefLine>(*index);
  // The number is copied only into a Custom line; Min, Max and Avg carry nothing and leave
  // `custom` unused.
  if (auto* data = std::get_if<RefLineCustom>(&out)) *data = custom;
  return out;
}

void write_seg_mode(json::Writer& w, SegMode v) {
  json::write_unit_enum(w, kSegModeNames, v);
}
Result<SegMode> read_seg_mode(json::Reader& r) {
  return json::read_unit_enum<SegMode>(r, kSegModeNames);
}

void write_psd_window(json::Writer& w, PsdWindow v) {
  json::write_unit_enum(w, kPsdWindowNames, v);
}
Result<PsdWindow> read_psd_window(json::Reader& r) {
  return json::read_unit_enum<PsdWindow>(r, kPsdWindowNames);
}

void write_trend_stat(json::Writer& w, TrendStat v) {
  json::write_unit_enum(w, kTrendStatNames, v);
}
Result<TrendStat> read_trend_stat(json::Reader& r) {
  return json::read_unit_enum<TrendStat>(r, kTrendStatNames);
}

void write_window_arrangement(json::Writer& w, WindowArrangement v) {
  json::write_unit_enum(w, kArrangementNames, v);
}
Result<WindowArrangement> read_window_arrangement(json::Reader& r) {
  return json::read_unit_enum<WindowArrangement>(r, kArrangementNames);
}

void write_map_background(json::Writer& w, MapBackground v) {
  json::write_unit_enum(w, kMapBackgroundNames, v);
}
Result<MapBackground> read_map_background(json::Reader& r) {
  return json::read_unit_enum<MapBackground>(r, kMapBackgroundNames);
}

void write_curve_color(json::Writer& w, const CurveColor& v) {
  // Spells out the stored order r, g, b, a, which read_curve_color relies on when it takes the
  // elements by position.
  const std::array<std::uint8_t, 4> rgba = {v.r, v.g, v.b, v.a};
  json::write_list(w, rgba, json::write_u8);
}

Result<CurveColor> read_curve_color(json::Reader& r) {
  // The length of four is part of the type read, so the indexing below stays within the array.
  auto rgba = json::read_array<json::read_u8, 4>(r);
  if (!rgba) return std::move(rgba).take_error();
  return CurveColor{(*rgba)[0], (*rgba)[1], (*rgba)[2], (*rgba)[3]};
}

void write_stored_rect(json::Writer& w, const StoredRect& v) {
  json::write_list(w, v, json::write_f32);
}

// Reads plain numbers, without the allowance for null elements that read_optional_stored_rect
// makes.
Result<StoredRect> read_stored_rect(json::Reader& r) {
  return json::read_array<json::read_f32, 4>(r);
}

void write_optional_stored_rect(json::Writer& w, const std::optional<StoredRect>& v) {
  json::write_optional(w, v, write_stored_rect);
}

Result<std::optional<StoredRect>> read_optional_stored_rect(json::Reader& r) {
  // Null is accepted at two levels with different meanings: in place of the whole array it is an
  // absent rectangle, while inside the array it becomes a NaN for the test below to find.
  auto rect = json::read_optional<json::read_array<json::read_null_as_nan<json::read_f32>, 4>>(r);
  if (!rect) return rect;
  // The presence test must come first, as an absent rectangle has no elements to look at. [10,
  // null, 300, 200] reads as 10, NaN, 300, 200 and fails the finite test.
  if (*rect &&
      !std::all_of((*rect)->begin(), (*rect)->end(), [](float x) { return std::isfinite(x); })) {
    // An empty optional is a successful result, not an error, so the caller goes on reading the
    // rest of the record.
    return std::optional<StoredRect>{};
  }
  return rect;
}

}  // namespace vexo
