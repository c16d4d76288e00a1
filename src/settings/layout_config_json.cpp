#include "settings/layout_config_json.h"

#include "data/alias_config_json.h"
#include "data/analyseur_config_json.h"
#include "data/corner_config_json.h"
#include "data/fusion_config_json.h"
#include "data/lang_json.h"
#include "data/lap_config_json.h"
#include "data/vehicle_config_json.h"
#include "json/json_record.h"
#include "settings/channel_settings_json.h"
#include "settings/plot_settings_json.h"
#include "settings/video_config_json.h"
#include "settings/window_config_json.h"

namespace vexo {
namespace {

void write_window_list(json::Writer& w, const std::vector<WindowConfig>& windows) {
  json::write_list(w, windows, write_window_config);
}

}  // namespace

void write_tab_config(json::Writer& w, const TabConfig& v) {
  w.begin_object();
  w.field_string("name", v.name);
  w.key("windows");
  write_window_list(w, v.windows);
  w.field_bool("map_open", v.map_open);
  w.key("map_rect");
  write_optional_stored_rect(w, v.map_rect);
  w.field_opt_string("map_lat", v.map_lat);
  w.field_opt_string("map_lng", v.map_lng);
  w.field_bool("map_gps_manual", v.map_gps_manual);
  w.field_bool("map_car", v.map_car);
  w.field_opt_string("map_slip", v.map_slip);
  w.field_opt_f64("map_slip_sign", v.map_slip_sign);
  w.field_opt_string("map_color", v.map_color);
  w.key("map_color_auto");
  json::write_optional(w, v.map_color_auto, json::write_bool);
  w.field_opt_f64("map_color_lo", v.map_color_lo);
  w.field_opt_f64("map_color_hi", v.map_color_hi);
  w.key("map_corners");
  json::write_optional(w, v.map_corners, json::write_bool);
  w.key("map_corner_cfg");
  json::write_optional(w, v.map_corner_cfg, write_corner_config);
  w.key("map_background");
  json::write_optional(w, v.map_background, write_map_background);
  w.end_object();
}

Result<TabConfig> read_tab_config(json::Reader& r) {
  using json::read_optional;
  using json::with_default;
  TabConfig v;
  const json::Member members[] = {
      with_default<json::read_text>("name", v.name),
      with_default<json::read_list<read_window_config>>("windows", v.windows),
      with_default<json::read_bool>("map_open", v.map_open),
      with_default<read_optional_stored_rect>("map_rect", v.map_rect),
      with_default<read_optional<json::read_text>>("map_lat", v.map_lat),
      with_default<read_optional<json::read_text>>("map_lng", v.map_lng),
      with_default<json::read_bool>("map_gps_manual", v.map_gps_manual),
      with_default<json::read_bool>("map_car", v.map_car),
      with_default<read_optional<json::read_text>>("map_slip", v.map_slip),
      with_default<read_optional<json::read_f64>>("map_slip_sign", v.map_slip_sign),
      with_default<read_optional<json::read_text>>("map_color", v.map_color),
      with_default<read_optional<json::read_bool>>("map_color_auto", v.map_color_auto),
      with_default<read_optional<json::read_f64>>("map_color_lo", v.map_color_lo),
      with_default<read_optional<json::read_f64>>("map_color_hi", v.map_color_hi),
      with_default<read_optional<json::read_bool>>("map_corners", v.map_corners),
      with_default<read_optional<read_corner_config>>("map_corner_cfg", v.map_corner_cfg),
      with_default<read_optional<read_map_background>>("map_background", v.map_background),
  };
  static_assert(sizeof(members) / sizeof(members[0]) == 17);
  return json::value_or_error(json::read_record(r, "struct TabConfig", members), std::move(v));
}

void write_layout_config(json::Writer& w, const LayoutConfig& v) {
  w.begin_object();
  w.key("tabs");
  json::write_list(w, v.tabs, write_tab_config);
  w.field_u64("active_tab", v.active_tab);
  w.key("mode");
  write_window_arrangement(w, v.mode);
  w.key("lang");
  write_lang(w, v.lang);
  // `theme` is only read: older files chose the starting theme with it.
  w.key("fusion");
  json::write_optional(w, v.fusion, write_fusion_config);
  w.key("vehicle");
  json::write_optional(w, v.vehicle, write_vehicle_config);
  w.key("video");
  json::write_optional(w, v.video, write_video_config);
  w.key("channel_cals");
  json::write_list(w, v.channel_cals, write_channel_cal_config);
  w.key("channel_filters");
  json::write_list(w, v.channel_filters, write_channel_filter_config);
  w.key("virtual_channels");
  json::write_list(w, v.virtual_channels, write_virtual_channel_config);
  // The user's key lives in the protected per-user store; a layout file, which may be shared,
  // never carries it.
  w.field_string("maptiler_key", "");
  w.key("laps");
  write_lap_config(w, v.laps);
  w.field_bool("channel_sort_az", v.channel_sort_az);
  w.key("minimap");
  json::write_optional(w, v.minimap, write_minimap_config);
  w.key("analyseur_son");
  json::write_optional(w, v.analyseur_son, write_analyseur_config);
  w.key("pins");
  json::write_list(w, v.pins, json::write_string);
  w.key("aliases");
  json::write_list(w, v.aliases, write_alias_config);
  w.key("glossary");
  json::write_list(w, v.glossary, write_glossary_entry);
  w.key("windows");
  write_window_list(w, v.windows);
  w.field_bool("map_open", v.map_open);
  w.end_object();
}

Result<LayoutConfig> read_layout_config(json::Reader& r) {
  using json::read_list;
  using json::read_optional;
  using json::with_default;
  LayoutConfig v;
  const json::Member members[] = {
      with_default<read_list<read_tab_config>>("tabs", v.tabs),
      with_default<json::read_u64>("active_tab", v.active_tab),
      with_default<read_window_arrangement>("mode", v.mode),
      with_default<read_lang>("lang", v.lang),
      with_default<read_optional<json::read_text>>("theme", v.theme),
      with_default<read_optional<read_fusion_config>>("fusion", v.fusion),
      with_default<read_optional<deserialize_vehicle_config>>("vehicle", v.vehicle),
      with_default<read_optional<read_video_config>>("video", v.video),
      with_default<read_list<read_channel_cal_config>>("channel_cals", v.channel_cals),
      with_default<read_list<read_channel_filter_config>>("channel_filters", v.channel_filters),
      with_default<read_list<read_virtual_channel_config>>("virtual_channels", v.virtual_channels),
      with_default<json::read_text>("maptiler_key", v.maptiler_key),
      with_default<read_lap_config>("laps", v.laps),
      with_default<json::read_bool>("channel_sort_az", v.channel_sort_az),
      with_default<read_optional<read_minimap_config>>("minimap", v.minimap),
      with_default<read_optional<read_analyseur_config>>("analyseur_son", v.analyseur_son),
      with_default<read_list<json::read_text>>("pins", v.pins),
      with_default<read_list<read_alias_config>>("aliases", v.aliases),
      with_default<read_list<read_glossary_entry>>("glossary", v.glossary),
      with_default<read_list<read_window_config>>("windows", v.windows),
      with_default<json::read_bool>("map_open", v.map_open),
  };
  static_assert(sizeof(members) / sizeof(members[0]) == 21);
  return json::value_or_error(json::read_record(r, "struct LayoutConfig", members), std::move(v));
}

void write_layout_config_compact_into(std::string& out, const LayoutConfig& v) {
  out.clear();
  json::Writer w(out, json::Form::Compact);
  write_layout_config(w, v);
}

std::string write_layout_config_compact(const LayoutConfig& v) {
  return json::write_document(v, json::Form::Compact, write_layout_config);
}

std::string write_layout_config_pretty(const LayoutConfig& v) {
  return json::write_document(v, json::Form::Pretty, write_layout_config);
}

Result<LayoutConfig> read_layout_document(std::string_view bytes) {
  return json::read_document(bytes, read_layout_config);
}

}  // namespace vexo
