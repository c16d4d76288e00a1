/*
 * Turns plot windows and their curves into JSON objects and back. Small templated tables, one per
 * kind of plot, are joined into a single tuple for the window, and that tuple serves both the
 * writer and the reader. A window's curve lists go through write_curve_config and
 * read_curve_config, which have a table of their own. Two local readers cover stored values that
 * the general codecs would not treat as wanted here: null heights and counts too wide for the live
 * field.
 */
#include "settings/window_config_json.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>

#include "data/corner_config_json.h"
#include "data/filter_json.h"
#include "json/json_record.h"
#include "settings/plot_settings_json.h"

namespace vexo {
namespace {

using json::Codec;
using json::List;
using json::NullAsDefault;
using json::Optional;
using json::required;
using json::with_default;

// A null in a 32-bit list element (a non-finite height when written) reads as the height of
// a fresh area, so the areas keep their count and the curves their area.
Result<float> read_area_height(json::Reader& r) {
  // The null has to be looked for before the number is read, since read_f32 is only meant to meet
  // a number here. Heights stored as [2.0, null, 0.5] come back as 2.0, 1.0 and 0.5, so the third
  // area is still the third.
  auto null = r.read_null_if_present();
  if (!null) return std::move(null).take_error();
  if (*null) return 1.0f;
  return json::read_f32(r);
}

// A stored count wider than the live setting saturates rather than wrapping round to a small
// number.
Result<unsigned> read_count(json::Reader& r) {
  // Reading at 64 bits first lets a value too large for unsigned arrive whole, so that it can be
  // clamped below instead of being judged by the narrower type.
  auto v = json::read_u64(r);
  if (!v) return std::move(v).take_error();
  // The minimum is taken in 64 bits, before the cast. With a 32-bit unsigned, a stored 4294967296
  // becomes 4294967295, where a bare cast would give 0.
  return static_cast<unsigned>(std::min<std::uint64_t>(*v, std::numeric_limits<unsigned>::max()));
}

void write_count(json::Writer& w, unsigned v) {
  // Widening to 64 bits loses nothing, so a count written here is read back unchanged by
  // read_count.
  w.u64(v);
}

using Count = Codec<read_count, write_count>;
using Curves = List<Codec<read_curve_config, write_curve_config>>;

template <class Self>
auto curve_config_table(Self& v) {
  // Only channel, color and filter must be present. The area and x_axis numbers are taken as
  // stored: nothing here checks them against the window that holds the curve, so whoever uses them
  // has to.
  return json::table(
      required<json::Text>("channel", v.channel),
      required<Codec<read_curve_color, write_curve_color>>("color", v.color),
      required<Codec<read_filter, write_filter>>("filter", v.filter),
      with_default<Codec<read_curve_y_mode, write_curve_y_mode>>("y_mode", v.y_mode),
      with_default<json::Bool>("hidden", v.hidden),
      with_default<NullAsDefault<json::F64>>("shift_x", v.shift_x),
      with_default<List<Codec<read_ref_line, write_ref_line>>>("ref_lines", v.ref_lines),
      with_default<json::U64>("area", v.area),
      with_default<NullAsDefault<json::F32>>("man_top", v.man_top),
      with_default<NullAsDefault<json::F32>>("man_bottom", v.man_bottom),
      with_default<Optional<json::U64>>("best_fit", v.best_fit),
      with_default<json::U64>("x_axis", v.x_axis));
}

// Each kind's settings are members of the window's own flat object: their tables are
// spliced into the window's.

template <class Self>
auto time_settings_table(Self& v) {
  using Corners = Optional<Codec<read_corner_config, write_corner_config>>;
  // Optional members such as corner_cfg, seg_mode, seg_step_m and keep_pct can be stored as unset,
  // unlike the plain ones beside them. The area heights pair the local null-tolerant reader with
  // the ordinary float writer, because the tolerance is needed only on the way in.
  return json::table(
      with_default<Codec<read_cursor_mode, write_cursor_mode>>("cursor_mode", v.cursor_mode),
      with_default<Codec<read_value_mode, write_value_mode>>("value_mode", v.value_mode),
      with_default<NullAsDefault<json::F64>>("step_ms", v.step_ms),
      with_default<json::Bool>("snap_auto", v.snap_auto),
      with_default<json::Bool>("show_minmax", v.show_minmax),
      with_default<json::Bool>("linked", v.linked), with_default<json::Bool>("x_dist", v.x_dist),
      with_default<Codec<read_x_axis_mode, write_x_axis_mode>>("x_axis", v.x_axis),
      with_default<json::Bool>("delta_rezero", v.delta_rezero),
      with_default<json::Bool>("lap_bands", v.lap_bands),
      with_default<Corners>("corner_cfg", v.corner_cfg),
      with_default<Optional<Codec<read_seg_mode, write_seg_mode>>>("seg_mode", v.seg_mode),
      with_default<Optional<json::F64>>("seg_step_m", v.seg_step_m),
      with_default<Optional<json::F64>>("keep_pct", v.keep_pct),
      with_default<List<Codec<read_area_height, json::write_f32>>>("area_heights", v.area_heights));
}

template <class Self>
auto time3d_settings_table(Self& v) {
  // The names carry the fx3d prefix because these members land in the same object as the xyz
  // view's own yaw, pitch and zoom.
  return json::table(with_default<json::Bool>("fx3d", v.fx3d),
                     with_default<NullAsDefault<json::F32>>("fx3d_yaw", v.fx3d_yaw),
                     with_default<NullAsDefault<json::F32>>("fx3d_pitch", v.fx3d_pitch),
                     with_default<NullAsDefault<json::F32>>("fx3d_zoom", v.fx3d_zoom));
}

template <class Self>
auto xy_settings_table(Self& v) {
  return json::table(with_default<Codec<read_xy_mode, write_xy_mode>>("xy_mode", v.xy_mode),
                     with_default<json::Bool>("xy_points", v.xy_points),
                     with_default<Codec<read_xy_marker, write_xy_marker>>("xy_marker", v.xy_marker),
                     with_default<NullAsDefault<json::F32>>("xy_point_radius", v.xy_point_radius),
                     with_default<json::Bool>("xy_point_filled", v.xy_point_filled));
}

template <class Self>
auto table_settings_table(Self& v) {
  return json::table(with_default<NullAsDefault<json::F64>>("table_hz", v.table_hz));
}

template <class Self>
auto histogram_settings_table(Self& v) {
  // The bin count uses the saturating Count codec, so an oversized stored value stays large
  // instead of wrapping. No upper limit suited to drawing is applied here.
  return json::table(with_default<Count>("hist_bins", v.hist_bins),
                     with_default<json::Bool>("hist_percent", v.hist_percent),
                     with_default<json::Bool>("hist_overlay", v.hist_overlay),
                     with_default<json::Bool>("hist_follow", v.hist_follow));
}

template <class Self>
auto psd_settings_table(Self& v) {
  // As with the histogram, psd_nfft saturates on reading. It is not checked for being a power of
  // two or for being non-zero.
  return json::table(
      with_default<Count>("psd_nfft", v.psd_nfft), with_default<json::Bool>("psd_db", v.psd_db),
      with_default<Codec<read_psd_window, write_psd_window>>("psd_window", v.psd_window),
      with_default<json::Bool>("psd_follow", v.psd_follow));
}

template <class Self>
auto rainfall_settings_table(Self& v) {
  // The follow flag is named per kind, like those of the histogram, the spectrum and the others,
  // since a bare "follow" could belong to only one of them in the flat object.
  return json::table(with_default<Count>("rain_nfft", v.rain_nfft),
                     with_default<NullAsDefault<json::F32>>("rain_db", v.rain_db),
                     with_default<json::Bool>("rain_follow", v.rain_follow));
}

template <class Self>
auto gg_settings_table(Self& v) {
  return json::table(with_default<json::Bool>("gg_follow", v.gg_follow),
                     with_default<NullAsDefault<json::F64>>("gg_max", v.gg_max));
}

template <class Self>
auto trend_settings_table(Self& v) {
  return json::table(
      with_default<Codec<read_trend_stat, write_trend_stat>>("trend_stat", v.trend_stat));
}

template <class Self>
auto bars_settings_table(Self& v) {
  return json::table(with_default<json::Bool>("bars_follow", v.bars_follow));
}

template <class Self>
auto xyz_settings_table(Self& v) {
  // The three view numbers are 32-bit floats wrapped against null, the three switches plain
  // booleans; each name has the xyz prefix to stay clear of the fx3d set.
  return json::table(with_default<NullAsDefault<json::F32>>("xyz_yaw", v.xyz_yaw),
                     with_default<NullAsDefault<json::F32>>("xyz_pitch", v.xyz_pitch),
                     with_default<NullAsDefault<json::F32>>("xyz_zoom", v.xyz_zoom),
                     with_default<json::Bool>("xyz_persp", v.xyz_persp),
                     with_default<json::Bool>("xyz_connect", v.xyz_connect),
                     with_default<json::Bool>("xyz_follow", v.xyz_follow));
}

// The window's core, then every kind's settings, with the X curves after the X/Y settings.
template <class Self>
auto window_config_table(Self& v) {
  // The reference takes its constness from v, so the same body gives read-only fields when writing
  // and fillable ones when reading. A copy here would make the reader fill a temporary and lose
  // every setting.
  auto& s = v.settings;
  using Rect = Codec<read_optional_stored_rect, write_optional_stored_rect>;
  // The joined tuple has 5 core members, 15 for time, 4 for time3d, 5 for xy, the X curves, then
  // 1, 4, 4, 3, 2, 1, 1 and 6 for the remaining kinds: 52 in all. A window stores the settings of
  // every kind, not just those of its current one, so switching kind after a reload finds the
  // others as they were.
  return std::tuple_cat(
      json::table(required<json::Text>("title", v.title),
                  required<Codec<read_y_layout, write_y_layout>>("y_layout", v.y_layout),
                  required<Curves>("curves", v.curves),
                  with_default<Codec<read_plot_kind, write_plot_kind>>("kind", v.kind),
                  with_default<Rect>("rect", v.rect)),
      time_settings_table(s.time), time3d_settings_table(s.time3d), xy_settings_table(s.xy),
      json::table(with_default<Curves>("xy_x_curves", v.xy_x_curves)),
      table_settings_table(s.table), histogram_settings_table(s.hist), psd_settings_table(s.psd),
      rainfall_settings_table(s.rain), gg_settings_table(s.gg), trend_settings_table(s.trend),
      bars_settings_table(s.bars), xyz_settings_table(s.xyz));
}

// Counts the table's entries at compile time, so a line dropped or doubled by accident stops the
// build. The check sees only the table: a field added to CurveConfig without an entry passes
// unnoticed and is not stored.
static_assert(std::tuple_size_v<decltype(curve_config_table(std::declval<CurveConfig&>()))> == 12);
// Update this number together with any of the spliced tables. std::declval is used only inside
// decltype, so no window is ever built for the check.
static_assert(std::tuple_size_v<decltype(window_config_table(std::declval<WindowConfig&>()))> ==
              52);

}  // namespace

void write_curve_config(json::Writer& w, const CurveConfig& v) {
  json::write_record(w, curve_config_table(v));
}

Result<CurveConfig> read_curve_config(json::Reader& r) {
  // A curve missing a required member is an error for this reader, which is also the element
  // reader of both curve lists of a window.
  return json::read_with<CurveConfig>(r, "struct CurveConfig", curve_config_table<CurveConfig>);
}

void write_window_config(json::Writer& w, const WindowConfig& v) {
  json::write_record(w, window_config_table(v));
}

Result<WindowConfig> read_window_config(json::Reader& r) {
  // The explicit WindowConfig argument selects the mutable form of the table; the writer above
  // gets the const form by deduction.
  return json::read_with<WindowConfig>(r, "struct WindowConfig", window_config_table<WindowConfig>);
}

}  // namespace vexo
