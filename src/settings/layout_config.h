#pragma once
// The records of the working layout, in the order and with the defaults of their stored
// form: the layout with its tabs, the plot windows and their curves, the channel settings
// that travel with a layout, the video, the circuit miniature. Members are declared in
// stored order; a default here is the value an absent key reads as.
//
// Records of features that are not all built yet (the video, the map views) are kept whole
// so that a layout written by a later version loses nothing when it is read and written
// back.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/alias_config.h"
#include "data/corner_config.h"
#include "data/engine_speed_config.h"
#include "data/filter.h"
#include "data/fusion_config.h"
#include "data/lap_config.h"
#include "data/map_settings.h"
#include "data/vehicle_config.h"
#include "data/video_settings.h"
#include "i18n/i18n.h"
#include "plot_model/common/kind_settings.h"
#include "plot_model/common/plot_curve.h"  // CurveColor
#include "plot_model/common/plot_settings.h"

namespace vexo {

enum class WindowArrangement : std::uint8_t { Floating, Tiles };

// [left, top, width, height] as fractions of the central area (plot windows, maps).
using StoredRect = std::array<float, 4>;

// [SECTION] Plot windows

struct CurveConfig {
  std::string channel;  // empty: the curve's channel had gone when it was captured
  CurveColor color;
  Filter filter = FilterNone{};
  CurveYMode y_mode = CurveYModeAutoFull{};
  bool hidden = false;
  double shift_x = 0.0;
  std::vector<RefLine> ref_lines;
  std::uint64_t area = 0;
  float man_top = 0.0f;
  float man_bottom = 1.0f;
  std::optional<std::uint64_t> best_fit;
  std::uint64_t x_axis = 0;
  bool operator==(const CurveConfig&) const = default;
};

// The settings of every plot kind, whatever the window's own kind. Stored flat, in the order
// of the members: the settings of each kind, with the X curves after the X/Y settings.
struct WindowConfig {
  std::string title;
  YLayout y_layout = YLayoutSharedAuto{};
  std::vector<CurveConfig> curves;
  PlotKind kind = PlotKind::Time;
  std::optional<StoredRect> rect;
  KindSettings settings;
  std::vector<CurveConfig> xy_x_curves;
  bool operator==(const WindowConfig&) const = default;
};

// [SECTION] Channel settings

struct ChannelCalConfig {
  std::string channel;
  double scale = 1.0;
  double offset = 0.0;
  std::string unit;
  bool operator==(const ChannelCalConfig&) const = default;
};

struct ChannelFilterConfig {
  std::string channel;
  Filter filter = FilterNone{};
  bool operator==(const ChannelFilterConfig&) const = default;
};

struct VirtualChannelConfig {
  std::string channel;
  std::string formula;
  bool operator==(const VirtualChannelConfig&) const = default;
};

struct GlossaryEntry {
  std::string channel;
  std::string description;  // as typed, surrounding white space included
  bool operator==(const GlossaryEntry&) const = default;
};

// [SECTION] Video and miniature

struct VideoViewConfig {
  float yaw = 0.0f;  // degrees
  float pitch = 0.0f;
  float fov = 100.0f;
  bool operator==(const VideoViewConfig&) const = default;
};

struct VideoConfig {
  std::string path;
  bool spherical = false;
  double offset_s = 0.0;
  std::optional<double> epoch_utc;
  bool open = false;
  std::vector<VideoViewConfig> views;
  std::optional<double> duration_s;
  VideoSettings settings;
  bool operator==(const VideoConfig&) const = default;
};

struct MinimapConfig {
  bool open = false;
  bool transparent = false;
  std::optional<std::array<float, 4>> rect;  // [left, top, width, height], points
  bool operator==(const MinimapConfig&) const = default;
};

// [SECTION] Tabs and the layout

// A pane of a kind whose tab keeps nothing of it but its id and its place.
struct PaneConfig {
  std::uint64_t kind = 0;
  std::uint64_t id = 0;
  std::optional<StoredRect> rect;
  bool operator==(const PaneConfig&) const = default;
};

struct TabConfig {
  std::string name;
  std::vector<WindowConfig> windows;
  bool map_open = false;
  MapSettings map;  // unset while the map is closed
  std::vector<PaneConfig> panes;
  bool operator==(const TabConfig&) const = default;
};

struct LayoutConfig {
  std::vector<TabConfig> tabs;
  std::uint64_t active_tab = 0;
  WindowArrangement mode = WindowArrangement::Tiles;
  Lang lang = Lang::Fr;
  std::optional<std::string> theme;  // legacy: read, never written
  std::optional<FusionConfig> fusion;
  std::optional<VehicleConfig> vehicle;
  std::optional<VideoConfig> video;
  std::vector<ChannelCalConfig> channel_cals;
  std::vector<ChannelFilterConfig> channel_filters;
  std::vector<VirtualChannelConfig> virtual_channels;
  std::string maptiler_key;  // always written empty; the key lives in the user's key file
  LapConfig laps;
  bool channel_sort_az = false;
  std::optional<MinimapConfig> minimap;
  std::optional<AnalyseurConfig> analyseur_son;
  std::vector<std::string> pins;
  std::vector<AliasConfig> aliases;
  std::vector<GlossaryEntry> glossary;
  std::vector<WindowConfig> windows;  // the older single-panel layout, read when no tab
  bool map_open = false;              // idem
  // The session file the layout was saved with: its video and its views' ranges belong to
  // that file alone. Absent in older files, and then taken as another file's.
  std::optional<std::string> session_file;
  bool operator==(const LayoutConfig&) const = default;
};

}  // namespace vexo
