#pragma once
// Tabs with the live windows and map, the central area and the layout save.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VexoFramework/tiling/tile_tree.h"
#include "base/staged_copy.h"
#include "map_model/gps_map_state.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/time/decimation_share.h"
#include "session/view/layout_save_state.h"
#include "session/view/window_kind.h"
#include "settings/layout_config.h"

namespace vexo {

// The function-key layouts: which panes the central area keeps.
enum class LayoutPreset : std::uint8_t { All = 0, Graphs = 1, Video = 2, Map = 3, VideoGraphs = 4 };

// One tab of the main window. While it is the active tab its windows, map state and panes
// live in `ViewState::windows`, `ViewState::map_state` and `ViewState::panes`, and these are
// empty.
struct PanelTab {
  std::optional<GpsMapState> map_state;
  std::optional<fw::TileTree> tile_tree;
  std::string name;
  std::vector<PlotWindow> windows;
  std::vector<KindPane> panes;
  std::vector<PaneRef> pane_keys;
};

struct ScreenRect {
  float left = 0, top = 0, width = 0, height = 0;
};

// What the central area keeps between frames.
struct CentralAreaState {
  std::optional<PaneRef> focused_pane;
  std::optional<ScreenRect> last_central_rect;
  // The area the kinds' own windows were last placed over.
  std::optional<ScreenRect> kind_windows_area;
  unsigned arrange_grid_request = 0;
};

// Tabs (the active tab's contents are live here), the central area and the layout save.
struct ViewState {
  std::vector<PanelTab> tabs;
  std::size_t active_tab = 0;
  std::vector<PlotWindow> windows;
  // Decimations of the current frame offered across windows; cleared before each frame and
  // whenever the session's data is replaced.
  DecimationShare decimation_share;
  // What the frame's staged copies may still copy, all of them together (the merge's session
  // copy, the spectral views' inputs); reset before each frame.
  CopyBudget frame_copies;
  std::optional<GpsMapState> map_state;
  std::vector<KindPane> panes;  // the active tab's panes of kinds without records of their own
  std::uint32_t map_counter = 0;
  std::optional<std::size_t> renaming_tab;
  std::string rename_text;
  bool rename_focus = false;
  std::uint64_t next_window_id = 1;  // every plot-window creator numbers its window from it

  WindowArrangement arrangement = WindowArrangement::Tiles;
  LayoutPreset layout_preset = LayoutPreset::All;
  std::optional<PaneRef> maximized_pane;
  CentralAreaState central;
  std::optional<XRange> shared_x_range;
  // Set when a session of another file is installed: the plot widgets' remembered ranges
  // belong to the previous file, and the next frame forgets them before drawing.
  bool forget_plot_views = false;
  bool lap_strip_shown = true;
  std::vector<char> last_layout_bytes;
  LayoutSaveState layout_save;
};

}  // namespace vexo
