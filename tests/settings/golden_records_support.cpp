/*
 * Builds the fixed records from which the golden files are generated and against which they are
 * checked. Small builders turn an index into a curve, a window or an open map by arithmetic, and
 * the layout builder assembles them into tabs together with the fusion, video, lap and sound
 * records. The automatic layout is the user layout with a few enumerators changed, while the
 * preferences and the glossary stand alone. Nothing is shared or random: the same index gives the
 * same record on every call, which a comparison with committed bytes needs. Changing a stored
 * value here therefore also calls for new golden files.
 */
#include "settings/golden_records_support.h"

#include <array>
#include <cstdint>
#include <string>

namespace vexo::golden {

// The parity of `s` picks the variants: even seeds take the moving average and the automatic
// range, odd ones the low-pass and the fixed range. For s = 3 the channel is "T eau", the first
// colour component 122, the low-pass 5.5, the range -1.5 to 203 and the shift -0.5. `s` must not
// be negative, as the channel index is cast to an unsigned type.
CurveConfig curve(int s) {
  static constexpr std::array<const char*, 4> kChannels = {"Vitesse", "Régime", "Accel Y", "T eau"};
  CurveConfig c;
  c.channel = kChannels[static_cast<std::size_t>(s) % kChannels.size()];
  // The remainder is taken before the cast, so the value fits a byte: s = 31 gives 1158 % 256 =
  // 134.
  c.color = {static_cast<std::uint8_t>((s * 37 + 11) % 256), 64, 200, 128};
  c.filter = s % 2 ? Filter{FilterLowPass{2.5 + s}} : Filter{FilterMovingAverage{40.0 + s}};
  c.y_mode =
      s % 2 ? CurveYMode{CurveYModeFixed{-1.5, 200.0 + s}} : CurveYMode{CurveYModeAutoVisible{}};
  c.hidden = true;
  // The + 1 keeps the shift from being zero at s = 0, where it is -0.125. Multiples of an eighth
  // are exact in binary.
  c.shift_x = -0.125 * (s + 1);
  // Four different alternatives in one list; only the custom line is given a value, which varies
  // with the seed.
  c.ref_lines = {RefLineMin{}, RefLineMax{}, RefLineAvg{}, RefLineCustom{12.5 + s}};
  // The + 1 leaves out zero: seeds 0, 1, 2, 3 give 1, 2, 3, 1. `best_fit` below does the same with
  // a cycle of four.
  c.area = static_cast<std::uint64_t>(s % 3 + 1);
  c.man_top = 0.25f;
  c.man_bottom = 0.75f;
  c.best_fit = static_cast<std::uint64_t>(s % 4 + 1);
  c.x_axis = 1;
  return c;
}

// Window `k` shows plot kind `k`, but the settings of all the kinds are filled in whichever one it
// shows, so every window's text exercises them. Short cycles over `k` spread the enumerators
// across the windows. `k` must not be negative, since it also indexes the arrays.
WindowConfig window(int k) {
  // One title for each plot kind, in the order of the enumeration. More titles than kinds do not
  // compile, but fewer leave null pointers at the end, so a new kind needs a title here. The
  // quotes, tab and backslash in the first one make the writer escape them and the reader restore
  // them.
  static constexpr std::array<const char*, kPlotKindCount> kTitles = {"Temps \"moteur\"\t\\",
                                                                      "XY",
                                                                      "Tableau",
                                                                      "Histogramme",
                                                                      "DSP",
                                                                      "Cascade",
                                                                      "XYZ",
                                                                      "G-G",
                                                                      "Barres",
                                                                      "Jauge",
                                                                      "Valeur",
                                                                      "Rapport des tours",
                                                                      "Rapport des virages",
                                                                      "Rapport delta",
                                                                      "Statistiques",
                                                                      "Tendance"};
  WindowConfig w;
  w.title = kTitles[static_cast<std::size_t>(k % kPlotKindCount)];
  const YLayout layouts[] = {YLayoutSharedAutoVisible{},
                             YLayoutSharedFixed{-2.5, 250.0, k % 2 == 1}, YLayoutOverlay{},
                             YLayoutLanes{}, YLayoutManual{}};
  // Windows 1, 6 and 11 take the fixed range, with its flag true, false and true, because `k`
  // alternates parity from one turn of five to the next.
  w.y_layout = layouts[k % 5];
  // Even seeds here and odd ones in `xy_x_curves` give each window both filter types and both y
  // modes. No two values of `k` share a seed: window 4 uses 8 and 9.
  w.curves = {curve(2 * k)};
  w.kind = static_cast<PlotKind>(k % kPlotKindCount);
  // Four columns by three rows: k = 7 lands at 0.75, 0.1, and k = 12 is back at the origin. The
  // position is a fraction, so column 3 plus the width of 0.25 ends exactly at 1.
  w.rect =
      StoredRect{0.25f * static_cast<float>(k % 4), 0.1f * static_cast<float>(k % 3), 0.25f, 0.3f};
  // The + 1 skips the enumerator with value 0, here and in the other casts written this way: k = 5
  // gives 2. The cycle length has to stay within the enumeration, or the cast makes a value
  // without a name.
  w.settings.time.cursor_mode = static_cast<CursorMode>(k % 4 + 1);
  w.settings.time.value_mode = static_cast<ValueMode>(k % 2 + 1);
  // A tenth has no exact binary form, so the writer must print enough digits for the reader to
  // arrive at the same double.
  w.settings.time.step_ms = 2.5 + 0.1 * k;
  w.settings.time.snap_auto = true;
  w.settings.time.show_minmax = true;
  // Whether a flag is set to true or to false matters: a value equal to that of a fresh
  // WindowConfig would leave the member unguarded, so changing a default in the program may mean
  // flipping it here.
  w.settings.time.linked = false;
  w.settings.time.x_dist = true;
  w.settings.time.x_axis = static_cast<XAxisMode>(k % 2 + 1);
  w.settings.time.delta_rezero = false;
  w.settings.time.lap_bands = false;
  w.settings.time.corner_cfg = CornerConfig{120.0 + k, 30.0, 12.5};
  w.settings.time.seg_mode = static_cast<SegMode>(k % 3);
  w.settings.time.seg_step_m = 50.0 + k;
  // Falls from 90 at window 0 to 75 at window 15.
  w.settings.time.keep_pct = 90.0 - k;
  w.settings.time.area_heights = {1.5f, 0.75f};
  w.settings.time3d.fx3d = true;
  w.settings.time3d.fx3d_yaw = -0.25f;
  w.settings.time3d.fx3d_pitch = 0.5f;
  w.settings.time3d.fx3d_zoom = 1.75f;
  w.settings.xy.xy_mode = static_cast<XyMode>(k % 2 + 1);
  w.settings.xy.xy_points = true;
  w.settings.xy.xy_marker = static_cast<XyMarker>(k % 5 + 1);
  w.settings.xy.xy_point_radius = 3.5f;
  w.settings.xy.xy_point_filled = false;
  w.xy_x_curves = {curve(2 * k + 1)};
  w.settings.table.table_hz = 5.0 + k;
  w.settings.hist.hist_bins = static_cast<std::uint64_t>(20 + k);
  w.settings.hist.hist_percent = false;
  w.settings.hist.hist_overlay = true;
  w.settings.hist.hist_follow = false;
  w.settings.psd.psd_nfft = k % 2 ? 4096 : 2048;
  w.settings.psd.psd_db = false;
  w.settings.psd.psd_window = static_cast<PsdWindow>(k % 2 + 1);
  w.settings.psd.psd_follow = false;
  w.settings.rain.rain_nfft = 512;
  w.settings.rain.rain_db = 60.5f;
  w.settings.rain.rain_follow = false;
  w.settings.gg.gg_follow = false;
  w.settings.gg.gg_max = 2.5;
  w.settings.trend.trend_stat = static_cast<TrendStat>(k % 3 + 1);
  w.settings.bars.bars_follow = false;
  w.settings.xyz.xyz_yaw = 1.25f;
  w.settings.xyz.xyz_pitch = -0.2f;
  w.settings.xyz.xyz_zoom = 0.8f;
  w.settings.xyz.xyz_persp = true;
  w.settings.xyz.xyz_connect = true;
  w.settings.xyz.xyz_follow = false;
  return w;
}

// Sets the open flag and the map members together; a tab that skips this call stays as a closed
// map is stored. The corner configuration must be among them, since the test dereferences it for
// every open map.
void open_map(TabConfig& t, int i) {
  t.map_open = true;
  // The height grows with the tab: 0.5, 0.625 and 0.75 for tabs 0 to 2. From i = 5 the rectangle
  // would reach past 1.
  t.map.map_rect = StoredRect{0.5f, 0.0f, 0.5f, 0.5f + 0.125f * static_cast<float>(i)};
  t.map.map_lat = "GPS Lat";
  t.map.map_lng = "GPS Lon";
  t.map.map_gps_manual = true;
  t.map.map_car = false;
  t.map.map_slip = "Dérive";
  t.map.map_slip_sign = -1.0;
  t.map.map_color = "Vitesse";
  t.map.map_color_auto = false;
  t.map.map_color_lo = 20.0 + i;
  t.map.map_color_hi = 180.0;
  t.map.map_corners = i % 2 == 0;
  t.map.map_corner_cfg = CornerConfig{90.0, 35.0, 10.0 + i};
  t.map.map_background = static_cast<MapBackground>(i % 3);
}

namespace {

// Tab `i` holds the plot kinds [first, last) and an open map.
TabConfig tab(int i, const char* name, int first, int last) {
  TabConfig t;
  t.name = name;
  // `last` itself is left out, so tab(1, "Châssis", 6, 11) holds windows 6 to 10, and the next tab
  // starts at 11.
  for (int k = first; k < last; ++k) t.windows.push_back(window(k));
  open_map(t, i);
  return t;
}

}  // namespace

FusionConfig fusion() {
  FusionConfig f;
  f.mode = FusionMode::MonoAntenna;
  f.ax = {"Accel X", 9.81};
  f.ay = {"Accel Y", -9.81};
  f.az = {"Accel Z", -9.80665};
  // Seventeen significant digits, so a writer that rounds its numbers gives a different value on
  // reading.
  f.wx = {"Gyro X", 0.017453292519943295};
  f.wy = {"Gyro Y", -0.017453292519943295};
  f.wz = {"Gyro Z", 0.5};
  f.gps_lat = {"Lat", 0.5};
  f.gps_lon = {"Lon", 0.25};
  f.gps_alt = {"Alt", 2.0};
  // Has no finite decimal or binary form; the record compares equal only if the text brings back
  // the very same double.
  f.gps_speed = {"Speed", 1.0 / 3.6};
  f.gps_course = {"Course", -1.0};
  // The last component is small enough that number formatting commonly switches to an exponent,
  // which the reader must then accept.
  f.lever = {0.5, -0.25, 1e-7};
  f.gyro_noise = 0.03;
  f.accel_noise = 0.25;
  f.gyro_bias_std = 0.001;
  f.gyro_bias_tau = 1800.0;
  f.accel_bias_std = 0.03;
  f.accel_bias_tau = 1200.0;
  f.scale_std = 0.002;
  f.scale_tau = 600.0;
  f.gnss_horiz_std = 2.0;
  f.gnss_vert_std = 4.0;
  f.gps_exact = false;
  f.gnss_vel_std = 0.4;
  f.init_speed_gate = 2.0;
  f.comp_kinematic = false;
  f.accel_gate = 0.2;
  // The two filter slots hold different alternatives, so both are written and read inside the
  // fusion record.
  f.accel_filter = FilterLowPass{10.0};
  f.gyro_filter = FilterMovingAverage{20.0};
  // A reference, so the assignments below land in `f`; with a copy they would be lost on return.
  MonoConfig& m = f.mono;
  m.sigma_acc = 0.1;
  m.sigma_gyro = 0.006;
  m.sigma_acc_bias = 0.001;
  m.sigma_gyro_bias = 0.0002;
  m.sigma_pos_h = 2.5;
  m.sigma_pos_v = 4.5;
  m.sigma_vel_h = 0.25;
  m.sigma_vel_v = 0.45;
  m.sigma_nhc_lat = 0.2;
  m.sigma_nhc_vert = 0.3;
  m.sigma_zupt = 0.05;
  m.nhc_lat_accel_gate = 4.0;
  m.nhc_lat_inflate = 5000.0;
  m.gate_chi2 = 16.0;
  m.zupt_speed = 0.5;
  m.straight_recal = false;
  m.straight_lat_gate = 1.5;
  m.straight_speed = 4.0;
  m.straight_relax_s = 2.0;
  m.sigma_straight_yaw_deg = 3.0;
  m.sigma_straight_roll_deg = 2.5;
  m.roll_gyro_only = false;
  return f;
}

VideoConfig video() {
  VideoConfig v;
  // Quotes that JSON must escape next to an accented letter of several UTF-8 bytes.
  v.path = "/vidéos/tour \"1\".mp4";
  v.spherical = true;
  v.offset_s = -1.25;
  v.epoch_utc = 1.7e9;
  v.open = true;
  // Two views with different values, so that a lost or reordered entry makes the lists unequal.
  v.views = {VideoViewConfig{10.0f, -5.0f, 90.0f}, VideoViewConfig{180.0f, 12.5f, 120.0f}};
  v.duration_s = 654.5;
  v.settings.linked = false;
  v.settings.quality = DecodeQuality::Smooth;
  v.settings.level = true;
  v.settings.mount_deg = -12.5f;
  v.settings.lane_detail = LaneDetail::Light;
  v.settings.angle_locked = true;
  return v;
}

AnalyseurConfig analyseur() {
  AnalyseurConfig a;
  a.open = true;
  a.mode = AnalyseurMode::Rainfall;
  a.nfft = 4096;
  a.duree_s = 20.0;
  a.plage_db = 70.5f;
  a.pics_min = 40.0;
  a.pics_max = 400.0;
  a.saut_max_pct = 15.0;
  a.estimer_regime = true;
  a.cylindres = 6;
  return a;
}

LapConfig laps() {
  LapConfig l;
  l.manual = {12.5, 97.25};
  // The trigger, like the gate and `lap0` below, has to be present: the test dereferences all
  // three, and auto_layout() changes the edge of this one in place.
  l.trigger = TriggerConfig{"Balise", 2.5, TriggerEdge::Both};
  l.gate = GateConfig{{50.4372, 5.9714}, {50.4375, 5.9719}};
  l.min_lap_s = 30.0;
  l.lap0 = Lap0Config{3.0, 10.0};
  return l;
}

LayoutConfig user_layout() {
  LayoutConfig l;
  // The ranges must join up to cover kinds 0 to 15, in groups of 6, 5 and 5. A gap drops a kind
  // and fails the count in the test.
  l.tabs = {tab(0, "Moteur", 0, 6), tab(1, "Châssis", 6, 11), tab(2, "Rapports", 11, 16)};
  // Panes of kinds this program does not draw keep their id and place, with and without one.
  l.tabs[1].panes = {PaneConfig{200, 7, StoredRect{0.0f, 0.5f, 0.5f, 0.5f}}, PaneConfig{201, 3}};
  // A tab whose map is closed, as a closed map is captured: every map member empty.
  TabConfig no_map;
  no_map.name = "Sans carte";
  // Repeats a kind that the first tab already shows, so the tab has contents without affecting
  // which kinds are covered.
  no_map.windows = {window(3)};
  l.tabs.push_back(no_map);
  l.active_tab = 2;
  l.mode = WindowArrangement::Floating;
  l.lang = Lang::En;
  l.fusion = fusion();
  l.vehicle = VehicleConfig{"Clio « Cup »", 1100.0, 2.58, 1.5, 0.45, 60.0, 1.4};
  l.video = video();
  l.channel_cals = {ChannelCalConfig{"T eau", 0.1, -40.0, "°C"},
                    ChannelCalConfig{"P huile", 2.0, 0.5, "bar"}};
  l.channel_filters = {ChannelFilterConfig{"Accel X", FilterLowPass{5.0}},
                       ChannelFilterConfig{"Accel Y", FilterMovingAverage{100.0}}};
  l.virtual_channels = {VirtualChannelConfig{"Somme", "[a] + [b]"},
                        VirtualChannelConfig{"Ratio", "[x] / 2"}};
  // `maptiler_key` is always written empty: the key lives in the user's key file.
  l.laps = laps();
  l.channel_sort_az = true;
  l.minimap = MinimapConfig{true, true, std::array<float, 4>{10.0f, 20.0f, 300.0f, 200.0f}};
  l.analyseur_son = analyseur();
  l.pins = {"Vitesse", "Régime"};
  l.aliases = {
      AliasConfig{"Speed",
                  {AliasCandidate{"Vitesse", 2.0, 0.5}, AliasCandidate{"GPS Speed", 3.6, -0.5}}},
      AliasConfig{"RPM", {AliasCandidate{"Régime", 0.5, 1.0}}}};
  // The outer spaces and the line break belong to the text: a reader that trimmed or folded them
  // would return an unequal record.
  l.glossary = {GlossaryEntry{"Vitesse", "  vitesse GPS, km/h "},
                GlossaryEntry{"Régime", "tr/min\nmoteur"}};
  // The older single-panel list keeps a window and a curve at their defaults, so the default
  // texts of every window member are in the file too.
  WindowConfig legacy;
  legacy.title = "Ancienne vue";
  legacy.curves = {CurveConfig{.channel = "Vitesse"}};
  l.windows = {legacy};
  l.map_open = true;
  l.session_file = "/home/pilote/sessions/Spa « course ».v3d";
  return l;
}

// Starts from the full user layout, so both files store the same contents in different text forms.
// The changes below reach into fusion, video, trigger and analyseur_son without a test, so
// user_layout() must go on setting them.
LayoutConfig auto_layout() {
  LayoutConfig l = user_layout();
  l.mode = WindowArrangement::Tiles;
  // The other variants of the layout's own enumerations, so the two files hold more names.
  l.lang = Lang::Fr;
  l.fusion->mode = FusionMode::Orientation;
  l.video->settings.quality = DecodeQuality::Balanced;
  l.video->settings.lane_detail = LaneDetail::Full;
  l.laps.trigger->edge = TriggerEdge::Falling;
  l.analyseur_son->mode = AnalyseurMode::Instantane;
  return l;
}

Prefs prefs() {
  Prefs p;
  p.user.appearance = fw::Settings{fw::Theme::Lab, 15.5f, fw::ButtonStyle::Hairline, 1.25f};
  // `theme` is the legacy name: read and migrated, never written.
  p.user.lang = Lang::En;
  p.user.last_file = "/home/pilote/sessions/Spa « course ».v3d";
  p.user.vbo_utc_offset_h = -2.5;
  p.user.hide_about_on_startup = true;
  // Must be set, as the test dereferences it to check its members one by one.
  p.lap0 = Lap0Config{3.0, 12.5};
  // From here to `maptiler_api_base` no two addresses are equal, so a reader or writer that
  // swapped two of these members would be caught by the comparison.
  p.user.map_tiles_plan_url = "https://tuiles.example/plan/{z}/{x}/{y}.png";
  p.user.map_tiles_satellite_url = "https://tuiles.example/sat/{z}/{x}/{y}.jpg";
  p.user.openf1_api_base = "http://localhost:8000/v1";
  p.user.open_meteo_api_base = "http://localhost:8001/v1";
  p.user.opentopodata_api_base = "http://localhost:8002/v1";
  p.user.maptiler_api_base = "http://localhost:8003";
  p.user.rtk_euref_archive = "http://localhost:8004";
  p.user.rtk_noaa_cors_archive = "http://localhost:8004/corsdata";
  p.user.rtk_igs_broadcast_archive = "http://localhost:8004";
  p.user.rtk_ngs_coordinates = "http://localhost:8004";
  p.user.rtk_epn_station_file = "http://localhost:8004";
  p.user.rtk_noaa_cors_sites = "http://localhost:8004";
  p.user.rtk_ntrip_caster = "http://caster.example:2101";
  return p;
}

// The order matters, as lists compare position by position. The second text carries a line break
// and quotes, the third outer spaces, and all of them must survive the trip.
std::vector<GlossaryEntry> glossary() {
  return {GlossaryEntry{"Accel Y", "latérale, g"}, GlossaryEntry{"Régime", "tr/min\n\"moteur\""},
          GlossaryEntry{"Vitesse", "  vitesse GPS, km/h "}};
}

}  // namespace vexo::golden
