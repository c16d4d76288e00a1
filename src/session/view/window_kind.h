#pragma once
// One entry per kind of pane or window: what the central area, the tabs, the layout and the
// Windows menu need of it. Each kind fills its entry in a file of its own; the program's
// table of kinds lists them once.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot_model/common/floating_frame.h"
#include "plot_model/common/plot_window.h"
#include "session/commands/command_request.h"
#include "session/commands/menu_items.h"

namespace vexo {

struct AnalysisSettings;
struct AttachedMedia;
struct ChannelListState;
struct Comparison;
struct Dataset;
struct DialogStates;
struct FrameContext;
struct GpsMapState;
struct LoadedSession;
struct PanelTab;
struct PlotWindow;
struct PreferenceState;
struct ScreenRect;
struct SessionJobs;
struct SessionOpens;
struct StatusLine;
struct TabConfig;
struct UiState;
struct ViewState;
class WindowKinds;

// The groups of the program's state that kinds' hooks reach, lent by the host for one step of
// the frame and built from the whole state in one place (session/shell/kind_state.h): a kind
// depends on the groups it uses and includes their headers, never the whole state's.
struct KindState {
  LoadedSession& loaded;
  Comparison& compare;
  AnalysisSettings& analysis;
  ViewState& view;
  PreferenceState& prefs;
  StatusLine& status;
  DialogStates& dialogs;
  ChannelListState& channel_list;
  AttachedMedia& media;
  const SessionJobs& jobs;      // what the menus' rules read of the running jobs
  const SessionOpens& opening;  // the file being read, which the status bar tells
  UiState* ui;                  // the interface's record; null for the session layer alone
  const WindowKinds& kinds;     // the kinds the Windows menu lists
};

// What the hooks that only read are lent: the groups they read, as constants.
struct KindReads {
  const LoadedSession& loaded;
  const Comparison& compare;
  const AnalysisSettings& analysis;
  const ViewState& view;
  const PreferenceState& prefs;
  const DialogStates& dialogs;
  const AttachedMedia& media;
  const SessionJobs& jobs;
  const WindowKinds& kinds;
};

// A pane of the central area: kind 0 a plot window (id = window id), 1 the GPS map (id
// ignored), 2 a 360-degree view (id = view id); other kinds as their entries say.
struct PaneRef {
  std::uint8_t kind = 0;
  std::uint64_t id = 0;
  bool operator==(const PaneRef& o) const { return kind == o.kind && (kind == 1 || id == o.id); }
};
inline constexpr std::uint8_t kPanePlot = 0;
inline constexpr std::uint8_t kPaneMap = 1;
inline constexpr std::uint8_t kPaneView360 = 2;
inline constexpr std::uint8_t kPaneView3d = 3;       // no pane yet: the menu rows only
inline constexpr std::uint8_t kPaneEngineSpeed = 4;  // a floating window, never a pane
inline constexpr std::uint8_t kPaneMapKey = 5;       // a floating window, never a pane
inline constexpr std::uint8_t kPaneMinimap = 6;      // a floating window, never a pane
// The main window's fixed panels, never panes.
inline constexpr std::uint8_t kPaneMenuBar = 7;
inline constexpr std::uint8_t kPaneStatusBar = 8;
inline constexpr std::uint8_t kPaneLapStrip = 9;
inline constexpr std::uint8_t kPaneChannelList = 10;
inline constexpr std::uint8_t kPaneCompareTree = 11;
inline constexpr std::uint8_t kPaneTabBar = 12;
inline constexpr std::uint8_t kPaneFusionDock = 13;
inline constexpr std::uint8_t kPaneRtk = 14;  // a floating window, never a pane

// The arrangements a kind's panes may take, as bits of `WindowKind::arrangements`: a tile of
// the central area while the windows are tiled, a window of its own while they float, a
// window of its own in either arrangement, or a panel at an edge of the main window.
inline constexpr unsigned kArrangeTile = 1u << 0;
inline constexpr unsigned kArrangeFloating = 1u << 1;
inline constexpr unsigned kArrangeFloatingOnly = 1u << 2;
inline constexpr unsigned kArrangeSidePanel = 1u << 3;

// The clock a kind's timers count on; the host reads it once for each window it frames.
using FrameClock = std::chrono::steady_clock;

// What a floating kind does around the host's frame of its window, each frame.
struct FramingHooks {
  // Before the window begins, over the central area: the place, size and limits of a kind
  // that places itself, the style pushed for its frame, which the host pops once the window
  // began, and the toolkit flags (`ImGuiWindowFlags`) added this frame.
  int (*before_begin)(KindState& state, std::uint64_t id, const ScreenRect& area,
                      PushedStyle& pushed) = nullptr;
  // Once the window ended: `shown` is its outer rectangle [left, top, right, bottom] when its
  // contents were drawn. The delay in seconds after which its own timer needs a frame, if
  // it does; the host asks for that frame.
  std::optional<double> (*after_end)(KindState& state, std::uint64_t id, const ScreenRect& area,
                                     const std::optional<std::array<float, 4>>& shown,
                                     FrameClock::time_point now) = nullptr;
};

// When in the frame the host stacks a kind's panels: the menu bar before the dialogs, the
// fixed panels around the central area before the frame's context is built (they change the
// laps, the cursor and the tab it lends, so their bodies get no context of it), or once it is
// built, just before the central area.
enum class PanelStage : std::uint8_t { MenuBar, Fixed, Central };

// Where the host stacks a kind's panel: its edge, its toolkit id (numbered by pane unless the
// kind has one pane) and its width (height for the top and bottom edges) in points, an exact
// one or a default the user may drag when resizable; filled as the bars or as the panels, and
// its inner margins (left, right, top, bottom).
struct PanelPlace {
  enum class Edge : std::uint8_t { Left, Right, Top, Bottom };
  Edge edge = Edge::Left;
  const char* id = "";
  float size = 0, min_size = 0;
  bool exact = false;
  bool resizable = false;
  bool bar = false;
  std::array<float, 4> margins{8, 8, 8, 8};
  PanelStage stage = PanelStage::Central;
};

// The records a floating pane keeps its place in, which the floating arrangement reads and
// writes: where it stands as fractions of the central area, the place a restored layout gave
// it (taken once), the move or resize asked for its next frame, and a Maximise click.
struct FloatingPlaceOf {
  std::optional<RelativeRect>* rect = nullptr;
  std::optional<RelativeRect>* pending = nullptr;
  std::optional<PlotWindowPlacement>* placement = nullptr;
  bool* maximize_request = nullptr;
};

// A pane whose kind keeps no record of its own in the state: its id and its place.
struct KindPane {
  PaneRef pane;
  std::optional<std::array<float, 4>> rect;  // relative to the central area, as a window's
  bool operator==(const KindPane&) const = default;
};

// What a pane body asks of the central area once every pane is drawn.
struct PaneActions {
  std::vector<PaneRef> close;
  std::optional<PaneRef> maximize;  // the pane whose Maximise was clicked
  // The time a pane moved the cursor to; of two panes, the one drawn later.
  std::optional<double> cursor;
  // A video pane asked for one more view of the video.
  bool add_video_view = false;
  // A command chosen in a panel's menus, which needs the whole state: the host runs it once
  // the panel is drawn, before anything later in the frame.
  std::optional<CommandRequest> command;
};

// The pane records of one tab: the live ones of the active tab or those a parked tab keeps.
struct TabPanesOf {
  const std::vector<PlotWindow>& windows;
  const std::optional<GpsMapState>& map;
  const std::vector<KindPane>& panes;
};

// A pane's share of its tiled area as last drawn, [left, top, width, height]; none when the
// tab is not tiled or the pane was never laid out.
using TilePlaceOf = std::function<std::optional<std::array<float, 4>>(const PaneRef&)>;

struct WindowKind {
  std::uint8_t id = 0;  // stored in tile trees and pane references
  // One pane per tab: its id means nothing.
  bool one_per_tab = false;
  // The layout presets that keep the kind's panes, one bit per `LayoutPreset` value.
  unsigned presets = 0;
  // The `kArrange…` bits the kind's panes may take; the host switches them.
  unsigned arrangements = kArrangeTile;
  // The frame of its windows of their own (floating, or floating only), and what the kind
  // does around it.
  std::optional<FloatingFrame> floating;
  FramingHooks framing;
  // Where a pane of a kind with records of its own keeps its floating place; none for a pane
  // gone, or for a kind whose panes keep it in the tab's kind panes.
  std::optional<FloatingPlaceOf> (*floating_place)(KindState& state, std::uint64_t id) = nullptr;
  std::optional<PanelPlace> panel;  // for a kind shown as a panel
  // The panes the kind adds to the active tab (or the windows it has open), in their order.
  void (*list_panes)(const KindReads& state, std::vector<PaneRef>& out) = nullptr;
  std::string (*title)(const KindReads& state, std::uint64_t id) = nullptr;
  // The toolkit's name of the pane's window of its own, which its saved place is kept
  // under; the title and "###" with the kind's and the pane's ids when none.
  std::string (*window_name)(const KindReads& state, std::uint64_t id) = nullptr;
  // The pane's body, below its title row when tiled. A pane moves the cursor through
  // `actions`, and the panes drawn after it see the cursor it left in `frame`.
  void (*draw)(KindState& state, const FrameContext& frame, std::uint64_t id,
               PaneActions& actions) = nullptr;
  // The body in a window of its own, when it is not the pane's.
  void (*draw_window)(KindState& state, const FrameContext& frame, std::uint64_t id,
                      PaneActions& actions) = nullptr;
  // Closes the pane of the live tab, or the kind's window.
  void (*close)(KindState& state, std::uint64_t id) = nullptr;
  // Drops the panes closed this frame from the live tab, once every pane was drawn.
  void (*drop_closed)(KindState& state) = nullptr;
  // Where a layout put the pane, for a tab fresh from it.
  std::optional<std::array<float, 4>> (*saved_place)(const KindReads& state,
                                                     std::uint64_t id) = nullptr;
  // The kind's records of one tab into its layout record, and back into a parked tab.
  void (*capture)(const Dataset& session, const TabPanesOf& tab, const TilePlaceOf& place,
                  TabConfig& out) = nullptr;
  void (*apply)(const Dataset& session, const TabConfig& config, std::uint64_t& counter,
                PanelTab& out) = nullptr;
  // The kind's rows of the Windows menu: commands of the table, each enabled by its rule.
  std::span<const MenuItem> menu;
};

class WindowKinds {
 public:
  // False, and nothing added, when the id is taken.
  bool add(const WindowKind& kind);
  const WindowKind* find(std::uint8_t id) const;
  std::span<const WindowKind> all() const { return kinds_; }

 private:
  std::vector<WindowKind> kinds_;  // in the order of the Windows menu
};

// The program's own kinds.
WindowKinds program_window_kinds();

}  // namespace vexo
