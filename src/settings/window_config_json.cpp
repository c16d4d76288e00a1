#include "settings/window_config_json.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "data/corner_config_json.h"
#include "data/filter_json.h"
#include "json/json_record.h"
#include "settings/plot_settings_json.h"

namespace vexo {
namespace {

// A null in a 32-bit list element (a non-finite height when written) reads as the height of
// a fresh area, so the areas keep their count and the curves their area.
Result<float> read_area_height(json::Reader& r) {
  auto null = r.read_null_if_present();
  if (!null) return std::move(null).take_error();
  if (*null) return 1.0f;
  return json::read_f32(r);
}

void write_curve_list(json::Writer& w, const std::vector<CurveConfig>& curves) {
  json::write_list(w, curves, write_curve_config);
}

// A stored count wider than the live setting saturates rather than wrapping round to a small
// number.
Result<unsigned> read_count(json::Reader& r) {
  auto v = json::read_u64(r);
  if (!v) return std::move(v).take_error();
  return static_cast<unsigned>(std::min<std::uint64_t>(*v, std::numeric_limits<unsigned>::max()));
}

// Each kind's settings are members of the window's own flat object: the writers add their
// keys to the open object, the tables are joined into the window's.

void write_time_settings(json::Writer& w, const TimeSettings& v) {
  w.key("cursor_mode");
  write_cursor_mode(w, v.cursor_mode);
  w.key("value_mode");
  write_value_mode(w, v.value_mode);
  w.field_f64("step_ms", v.step_ms);
  w.field_bool("snap_auto", v.snap_auto);
  w.field_bool("show_minmax", v.show_minmax);
  w.field_bool("linked", v.linked);
  w.field_bool("x_dist", v.x_dist);
  w.key("x_axis");
  write_x_axis_mode(w, v.x_axis);
  w.field_bool("delta_rezero", v.delta_rezero);
  w.field_bool("lap_bands", v.lap_bands);
  w.key("corner_cfg");
  json::write_optional(w, v.corner_cfg, write_corner_config);
  w.key("seg_mode");
  json::write_optional(w, v.seg_mode, write_seg_mode);
  w.field_opt_f64("seg_step_m", v.seg_step_m);
  w.field_opt_f64("keep_pct", v.keep_pct);
  w.key("area_heights");
  json::write_list(w, v.area_heights, json::write_f32);
}

std::array<json::Member, 15> time_settings_members(TimeSettings& v) {
  using json::null_as_default;
  using json::with_default;
  return {
      with_default<read_cursor_mode>("cursor_mode", v.cursor_mode),
      with_default<read_value_mode>("value_mode", v.value_mode),
      null_as_default<json::read_f64>("step_ms", v.step_ms),
      with_default<json::read_bool>("snap_auto", v.snap_auto),
      with_default<json::read_bool>("show_minmax", v.show_minmax),
      with_default<json::read_bool>("linked", v.linked),
      with_default<json::read_bool>("x_dist", v.x_dist),
      with_default<read_x_axis_mode>("x_axis", v.x_axis),
      with_default<json::read_bool>("delta_rezero", v.delta_rezero),
      with_default<json::read_bool>("lap_bands", v.lap_bands),
      with_default<json::read_optional<read_corner_config>>("corner_cfg", v.corner_cfg),
      with_default<json::read_optional<read_seg_mode>>("seg_mode", v.seg_mode),
      with_default<json::read_optional<json::read_f64>>("seg_step_m", v.seg_step_m),
      with_default<json::read_optional<json::read_f64>>("keep_pct", v.keep_pct),
      with_default<json::read_list<read_area_height>>("area_heights", v.area_heights),
  };
}

void write_time3d_settings(json::Writer& w, const Time3dSettings& v) {
  w.field_bool("fx3d", v.fx3d);
  w.field_f32("fx3d_yaw", v.fx3d_yaw);
  w.field_f32("fx3d_pitch", v.fx3d_pitch);
  w.field_f32("fx3d_zoom", v.fx3d_zoom);
}

std::array<json::Member, 4> time3d_settings_members(Time3dSettings& v) {
  return {
      json::with_default<json::read_bool>("fx3d", v.fx3d),
      json::null_as_default<json::read_f32>("fx3d_yaw", v.fx3d_yaw),
      json::null_as_default<json::read_f32>("fx3d_pitch", v.fx3d_pitch),
      json::null_as_default<json::read_f32>("fx3d_zoom", v.fx3d_zoom),
  };
}

void write_xy_settings(json::Writer& w, const XySettings& v) {
  w.key("xy_mode");
  write_xy_mode(w, v.xy_mode);
  w.field_bool("xy_points", v.xy_points);
  w.key("xy_marker");
  write_xy_marker(w, v.xy_marker);
  w.field_f32("xy_point_radius", v.xy_point_radius);
  w.field_bool("xy_point_filled", v.xy_point_filled);
}

std::array<json::Member, 5> xy_settings_members(XySettings& v) {
  return {
      json::with_default<read_xy_mode>("xy_mode", v.xy_mode),
      json::with_default<json::read_bool>("xy_points", v.xy_points),
      json::with_default<read_xy_marker>("xy_marker", v.xy_marker),
      json::null_as_default<json::read_f32>("xy_point_radius", v.xy_point_radius),
      json::with_default<json::read_bool>("xy_point_filled", v.xy_point_filled),
  };
}

void write_table_settings(json::Writer& w, const TableSettings& v) {
  w.field_f64("table_hz", v.table_hz);
}

std::array<json::Member, 1> table_settings_members(TableSettings& v) {
  return {json::null_as_default<json::read_f64>("table_hz", v.table_hz)};
}

void write_histogram_settings(json::Writer& w, const HistogramSettings& v) {
  w.field_u64("hist_bins", v.hist_bins);
  w.field_bool("hist_percent", v.hist_percent);
  w.field_bool("hist_overlay", v.hist_overlay);
  w.field_bool("hist_follow", v.hist_follow);
}

std::array<json::Member, 4> histogram_settings_members(HistogramSettings& v) {
  return {
      json::with_default<read_count>("hist_bins", v.hist_bins),
      json::with_default<json::read_bool>("hist_percent", v.hist_percent),
      json::with_default<json::read_bool>("hist_overlay", v.hist_overlay),
      json::with_default<json::read_bool>("hist_follow", v.hist_follow),
  };
}

void write_psd_settings(json::Writer& w, const PsdSettings& v) {
  w.field_u64("psd_nfft", v.psd_nfft);
  w.field_bool("psd_db", v.psd_db);
  w.key("psd_window");
  write_psd_window(w, v.psd_window);
  w.field_bool("psd_follow", v.psd_follow);
}

std::array<json::Member, 4> psd_settings_members(PsdSettings& v) {
  return {
      json::with_default<read_count>("psd_nfft", v.psd_nfft),
      json::with_default<json::read_bool>("psd_db", v.psd_db),
      json::with_default<read_psd_window>("psd_window", v.psd_window),
      json::with_default<json::read_bool>("psd_follow", v.psd_follow),
  };
}

void write_rainfall_settings(json::Writer& w, const RainfallSettings& v) {
  w.field_u64("rain_nfft", v.rain_nfft);
  w.field_f32("rain_db", v.rain_db);
  w.field_bool("rain_follow", v.rain_follow);
}

std::array<json::Member, 3> rainfall_settings_members(RainfallSettings& v) {
  return {
      json::with_default<read_count>("rain_nfft", v.rain_nfft),
      json::null_as_default<json::read_f32>("rain_db", v.rain_db),
      json::with_default<json::read_bool>("rain_follow", v.rain_follow),
  };
}

void write_gg_settings(json::Writer& w, const GgSettings& v) {
  w.field_bool("gg_follow", v.gg_follow);
  w.field_f64("gg_max", v.gg_max);
}

std::array<json::Member, 2> gg_settings_members(GgSettings& v) {
  return {
      json::with_default<json::read_bool>("gg_follow", v.gg_follow),
      json::null_as_default<json::read_f64>("gg_max", v.gg_max),
  };
}

void write_trend_settings(json::Writer& w, const TrendSettings& v) {
  w.key("trend_stat");
  write_trend_stat(w, v.trend_stat);
}

std::array<json::Member, 1> trend_settings_members(TrendSettings& v) {
  return {json::with_default<read_trend_stat>("trend_stat", v.trend_stat)};
}

void write_bars_settings(json::Writer& w, const BarsSettings& v) {
  w.field_bool("bars_follow", v.bars_follow);
}

std::array<json::Member, 1> bars_settings_members(BarsSettings& v) {
  return {json::with_default<json::read_bool>("bars_follow", v.bars_follow)};
}

void write_xyz_settings(json::Writer& w, const XyzSettings& v) {
  w.field_f32("xyz_yaw", v.xyz_yaw);
  w.field_f32("xyz_pitch", v.xyz_pitch);
  w.field_f32("xyz_zoom", v.xyz_zoom);
  w.field_bool("xyz_persp", v.xyz_persp);
  w.field_bool("xyz_connect", v.xyz_connect);
  w.field_bool("xyz_follow", v.xyz_follow);
}

std::array<json::Member, 6> xyz_settings_members(XyzSettings& v) {
  return {
      json::null_as_default<json::read_f32>("xyz_yaw", v.xyz_yaw),
      json::null_as_default<json::read_f32>("xyz_pitch", v.xyz_pitch),
      json::null_as_default<json::read_f32>("xyz_zoom", v.xyz_zoom),
      json::with_default<json::read_bool>("xyz_persp", v.xyz_persp),
      json::with_default<json::read_bool>("xyz_connect", v.xyz_connect),
      json::with_default<json::read_bool>("xyz_follow", v.xyz_follow),
  };
}

// One table from several, in order.
template <std::size_t... N>
std::array<json::Member, (N + ...)> joined(const std::array<json::Member, N>&... parts) {
  std::array<json::Member, (N + ...)> out;
  std::size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += N),
   ...);
  return out;
}

}  // namespace

void write_curve_config(json::Writer& w, const CurveConfig& v) {
  w.begin_object();
  w.field_string("channel", v.channel);
  w.key("color");
  write_curve_color(w, v.color);
  w.key("filter");
  write_filter(w, v.filter);
  w.key("y_mode");
  write_curve_y_mode(w, v.y_mode);
  w.field_bool("hidden", v.hidden);
  w.field_f64("shift_x", v.shift_x);
  w.key("ref_lines");
  json::write_list(w, v.ref_lines, write_ref_line);
  w.field_u64("area", v.area);
  w.field_f32("man_top", v.man_top);
  w.field_f32("man_bottom", v.man_bottom);
  w.field_opt_u64("best_fit", v.best_fit);
  w.field_u64("x_axis", v.x_axis);
  w.end_object();
}

Result<CurveConfig> read_curve_config(json::Reader& r) {
  CurveConfig v;
  const json::Member members[] = {
      json::required<json::read_text>("channel", v.channel),
      json::required<read_curve_color>("color", v.color),
      json::required<read_filter>("filter", v.filter),
      json::with_default<read_curve_y_mode>("y_mode", v.y_mode),
      json::with_default<json::read_bool>("hidden", v.hidden),
      json::null_as_default<json::read_f64>("shift_x", v.shift_x),
      json::with_default<json::read_list<read_ref_line>>("ref_lines", v.ref_lines),
      json::with_default<json::read_u64>("area", v.area),
      json::null_as_default<json::read_f32>("man_top", v.man_top),
      json::null_as_default<json::read_f32>("man_bottom", v.man_bottom),
      json::with_default<json::read_optional<json::read_u64>>("best_fit", v.best_fit),
      json::with_default<json::read_u64>("x_axis", v.x_axis),
  };
  return json::value_or_error(json::read_record(r, "struct CurveConfig", members), std::move(v));
}

void write_window_config(json::Writer& w, const WindowConfig& v) {
  w.begin_object();
  w.field_string("title", v.title);
  w.key("y_layout");
  write_y_layout(w, v.y_layout);
  w.key("curves");
  write_curve_list(w, v.curves);
  w.key("kind");
  write_plot_kind(w, v.kind);
  w.key("rect");
  write_optional_stored_rect(w, v.rect);
  const KindSettings& s = v.settings;
  write_time_settings(w, s.time);
  write_time3d_settings(w, s.time3d);
  write_xy_settings(w, s.xy);
  w.key("xy_x_curves");
  write_curve_list(w, v.xy_x_curves);
  write_table_settings(w, s.table);
  write_histogram_settings(w, s.hist);
  write_psd_settings(w, s.psd);
  write_rainfall_settings(w, s.rain);
  write_gg_settings(w, s.gg);
  write_trend_settings(w, s.trend);
  write_bars_settings(w, s.bars);
  write_xyz_settings(w, s.xyz);
  w.end_object();
}

Result<WindowConfig> read_window_config(json::Reader& r) {
  WindowConfig v;
  KindSettings& s = v.settings;
  const std::array<json::Member, 5> core = {
      json::required<json::read_text>("title", v.title),
      json::required<read_y_layout>("y_layout", v.y_layout),
      json::required<json::read_list<read_curve_config>>("curves", v.curves),
      json::with_default<read_plot_kind>("kind", v.kind),
      json::with_default<read_optional_stored_rect>("rect", v.rect),
  };
  const std::array<json::Member, 1> x_curves = {
      json::with_default<json::read_list<read_curve_config>>("xy_x_curves", v.xy_x_curves)};
  const auto members = joined(
      core, time_settings_members(s.time), time3d_settings_members(s.time3d),
      xy_settings_members(s.xy), x_curves, table_settings_members(s.table),
      histogram_settings_members(s.hist), psd_settings_members(s.psd),
      rainfall_settings_members(s.rain), gg_settings_members(s.gg), trend_settings_members(s.trend),
      bars_settings_members(s.bars), xyz_settings_members(s.xyz));
  static_assert(std::tuple_size_v<decltype(members)> == 52);
  return json::value_or_error(json::read_record(r, "struct WindowConfig", members), std::move(v));
}

}  // namespace vexo
