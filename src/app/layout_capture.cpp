/*
 * Reads the running state into a LayoutConfig without changing it. capture_layout goes through the
 * tabs, each tab through its windows and each window through its curves, then adds the channels'
 * own settings and the view, analysis and media choices. Settings held in unordered pin and
 * glossary maps are sorted, so equal contents come out in the same order each time. Without a
 * session the result is a default layout.
 */
#include "app/layout_capture.h"

#include <algorithm>
#include <string_view>

#include "app/curve_config.h"
#include "app/services/video_config_io.h"
#include "base/unicode.h"

namespace vexo {

namespace {

// Keeps the curves in order, one config each; the session's channels are passed along to describe
// them.
std::vector<CurveConfig> curve_configs_of(const std::vector<PlotCurve>& curves,
                                          const Dataset& session) {
  std::vector<CurveConfig> out;
  out.reserve(curves.size());
  for (const PlotCurve& c : curves) out.push_back(curve_config_of(c, session.channels));
  return out;
}

// Called only for a tab that has a map, so for the others map_open and the fields after it keep
// their defaults.
void capture_map(TabConfig& tab, const GpsMapState& map) {
  tab.map_open = true;
  tab.map_rect = map.current_rect;
  tab.map_lat = map.map_lat;
  tab.map_lng = map.map_lng;
  tab.map_gps_manual = map.map_gps_manual;
  tab.map_car = map.map_car;
  tab.map_slip = map.map_slip;
  tab.map_slip_sign = map.map_slip_sign;
  tab.map_color = map.map_color;
  tab.map_color_auto = map.map_color_auto;
  tab.map_color_lo = map.map_color_lo;
  tab.map_color_hi = map.map_color_hi;
  tab.map_corners = map.map_corners;
  tab.map_corner_cfg = map.map_corner_cfg;
  tab.map_background = map.map_background;
}

MinimapConfig minimap_config_of(const MinimapState& minimap) {
  MinimapConfig out{.open = minimap.open, .transparent = minimap.transparent};
  if (minimap.rect) {
    const CornerRect& r = *minimap.rect;
    // The state holds two opposite corners, the config a corner and a size: {100, 50, 400, 250}
    // becomes {100, 50, 300, 200}. With no rectangle yet, the config's keeps its default.
    out.rect = std::array<float, 4>{r[0], r[1], r[2] - r[0], r[3] - r[1]};
  }
  return out;
}

std::vector<std::string> sorted_pins(const std::unordered_map<std::string, bool>& pins) {
  std::vector<std::string> out;
  for (const auto& [name, pinned] : pins) {
    // A name stored as false counts as not pinned, exactly like an absent one.
    if (pinned) out.push_back(name);
  }
  // std::string compares as unsigned bytes, so upper case sorts before lower case.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<GlossaryEntry> sorted_glossary(
    const std::unordered_map<std::string, std::string>& glossary) {
  std::vector<GlossaryEntry> out;
  for (const auto& [channel, description] : glossary) {
    // Blank descriptions are dropped. Trimming serves this test only: a kept description is
    // written with its spaces.
    if (unicode::trim(description).empty()) continue;
    out.push_back(GlossaryEntry{channel, description});
  }
  // Channels are the map's keys and so unique, which makes comparing them alone enough for a fixed
  // order.
  std::sort(out.begin(), out.end(),
            [](const GlossaryEntry& a, const GlossaryEntry& b) { return a.channel < b.channel; });
  return out;
}

}  // namespace

// Copies a window's settings field by field, so a new PlotWindow setting is lost from layouts
// until it gets a line here. The session serves only to describe the curves.
WindowConfig window_config_from_window(const Dataset& session, const PlotWindow& w) {
  WindowConfig c;
  c.title = w.title;
  c.y_layout = w.y_layout;
  c.curves = curve_configs_of(w.curves, session);
  c.kind = w.kind;
  // The rectangle saved is the window's current one.
  c.rect = w.current_rect;
  c.cursor_mode = w.cursor_mode;
  c.value_mode = w.value_mode;
  c.step_ms = w.step_ms;
  c.snap_auto = w.snap_auto;
  c.show_minmax = w.show_minmax;
  c.linked = w.linked;
  c.x_dist = w.x_dist;
  c.x_axis = w.x_axis;
  c.delta_rezero = w.delta_rezero;
  c.lap_bands = w.lap_bands;
  c.corner_cfg = w.corner_cfg;
  c.seg_mode = w.seg_mode;
  c.seg_step_m = w.seg_step_m;
  c.keep_pct = w.keep_pct;
  c.area_heights = w.area_heights;
  c.fx3d = w.fx3d;
  c.fx3d_yaw = w.fx3d_yaw;
  c.fx3d_pitch = w.fx3d_pitch;
  c.fx3d_zoom = w.fx3d_zoom;
  c.xy_mode = w.xy_mode;
  c.xy_points = w.xy_points;
  c.xy_marker = w.xy_marker;
  c.xy_point_radius = w.xy_point_radius;
  c.xy_point_filled = w.xy_point_filled;
  // The X curves of an XY plot go through the same conversion as the ordinary curves.
  c.xy_x_curves = curve_configs_of(w.xy_x_curves, session);
  c.table_hz = w.table_hz;
  c.hist_bins = w.hist_bins;
  c.hist_percent = w.hist_percent;
  c.hist_overlay = w.hist_overlay;
  c.hist_follow = w.hist_follow;
  c.psd_nfft = w.psd_nfft;
  c.psd_db = w.psd_db;
  c.psd_window = w.psd_window;
  c.psd_follow = w.psd_follow;
  c.rain_nfft = w.rain_nfft;
  c.rain_db = w.rain_db;
  c.rain_follow = w.rain_follow;
  c.gg_follow = w.gg_follow;
  c.gg_max = w.gg_max;
  c.trend_stat = w.trend_stat;
  c.bars_follow = w.bars_follow;
  c.xyz_yaw = w.xyz_yaw;
  c.xyz_pitch = w.xyz_pitch;
  c.xyz_zoom = w.xyz_zoom;
  c.xyz_persp = w.xyz_persp;
  c.xyz_connect = w.xyz_connect;
  c.xyz_follow = w.xyz_follow;
  return c;
}

TabConfig tab_to_config(const AppState& state, std::size_t index) {
  TabConfig out;
  const ViewState& view = state.view;
  // An index past the last tab gives a default config instead of reading out of range.
  if (index >= view.tabs.size()) return out;
  const PanelTab& tab = view.tabs[index];
  // The active tab's windows and map are read from the view itself, the others' from their own
  // tab. With active_tab at 1, tab 1 comes from view.windows and tab 0 from tabs[0].windows;
  // reading tabs[1].windows instead would bypass the live ones.
  const bool live = index == view.active_tab;
  const std::vector<PlotWindow>& windows = live ? view.windows : tab.windows;
  const std::optional<GpsMapState>& map = live ? view.map_state : tab.map_state;
  // An empty data set stands in when no session is loaded, so the windows can still be converted.
  // It is static because the reference below has to stay valid.
  static const Dataset kNoSession;
  const Dataset& session = state.loaded.session ? *state.loaded.session : kNoSession;
  out.name = tab.name;
  out.windows.reserve(windows.size());
  for (const PlotWindow& w : windows) out.windows.push_back(window_config_from_window(session, w));
  if (map) capture_map(out, *map);
  return out;
}

LayoutConfig capture_layout(const AppState& state) {
  LayoutConfig out;
  if (!state.loaded.session) return out;
  const Dataset& session = *state.loaded.session;
  for (std::size_t i = 0; i < state.view.tabs.size(); ++i)
    out.tabs.push_back(tab_to_config(state, i));
  for (const Channel& ch : session.channels) {
    // Calibrations, filters and formulas are stored by channel name, and only for the channels
    // that have one.
    if (ch.cal) out.channel_cals.push_back({ch.name, ch.cal->scale, ch.cal->offset, ch.cal->unit});
  }
  for (const Channel& ch : session.channels) {
    if (!std::holds_alternative<FilterNone>(ch.filter))
      out.channel_filters.push_back({ch.name, ch.filter});
  }
  for (const Channel& ch : session.channels) {
    if (ch.formula) out.virtual_channels.push_back({ch.name, *ch.formula});
  }
  // The index stays valid for out.tabs because every tab was captured above, in order.
  out.active_tab = state.view.active_tab;
  out.mode = state.view.arrangement;
  out.lang = state.prefs.lang;
  out.fusion = state.analysis.fusion;
  out.vehicle = state.analysis.vehicle;
  // Without an attached video the config's video part keeps its default.
  if (state.media.video) out.video = video_window_to_config(*state.media.video);
  out.channel_sort_az = state.channel_list.channel_sort_az;
  out.minimap = minimap_config_of(state.analysis.minimap);
  out.analyseur_son = state.analysis.analyseur;
  out.pins = sorted_pins(state.channel_list.pins);
  out.aliases = state.analysis.aliases;
  out.glossary = sorted_glossary(state.channel_list.glossary);
  // The key, the lap settings and the single-panel members never travel with a layout.
  return out;
}

}  // namespace vexo
