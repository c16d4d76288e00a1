#pragma once
// Every command of the menus, the command palette and the keyboard shortcuts, declared once:
// its dotted id, icon, texts, shortcut and the rule that enables it. The menus and the
// palette draw their rows from here, so a command dimmed in one is dimmed in the other for
// the same reason; one dispatch of the shell (app/commands/command_run) carries it out.
//
// Adding a command: a `CommandId`, its row in command_table.cpp (same order), its case in
// the dispatch, and its place in a menu or in the palette's list. A window kind's own
// commands are rows of the same form that its entry declares and runs (own_command.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "VexoFramework/appearance.h"
#include "i18n/i18n.h"

namespace vexo {

// In the order of the table's rows.
enum class CommandId : std::uint8_t {
  // File
  OpenFile,
  BrowseFolder,
  ImportVideo,
  DownloadF1,
  MergeFiles,
  SaveV3d,
  CloseSession,
  Quit,
  // Session
  LapSplit,
  SplitMode,
  CompareMode,
  Circuits,
  VehicleProfile,
  // Channels
  DistanceChannel,
  GpsAccelerations,
  SoundEngineSpeed,
  EngineSpeedEstimator,
  DeltaTimeTrace,
  DeltaTimeByGps,
  Fusion,
  GpsAlignment,
  Georeference,
  ElevationRunning,
  ElevationOpenMeteo,
  ElevationSrtm30m,
  ElevationEuDem25m,
  VirtualChannels,
  FunctionReference,
  Aliases,
  Glossary,
  // Windows
  TimeGraph,
  XyGraph,
  XyzGraph,
  NumericTable,
  Histogram,
  PsdAnalysis,
  Rainfall,
  Bargraph,
  Gauges,
  DisplayValues,
  GgDiagram,
  LapReport,
  CornerReport,
  DeltaReport,
  SessionSummary,
  LapTrend,
  GpsMap,
  CircuitThumbnail,
  View3d,
  Render3d,
  VideoView,
  // Display
  ThemeSystem,
  ThemePaper,
  ThemeNight,
  ThemeOscilloscope,
  ThemeLab,
  ThemeDraft,
  LanguageFr,
  LanguageEn,
  LapBar,
  FloatingWindows,
  TiledWindows,
  TileWindows,
  SaveLayout,
  LoadLayout,
  // Help
  UserGuide,
  About,
  // The palette's own
  ToggleCompareMode,
  VehicleLoadChannels,
  ZoomIn,
  ZoomOut,
  ZoomReset,
};

// What the enabling rules read: a snapshot of the program's state for this frame.
struct CommandState {
  bool session_loaded = false;
  bool has_position = false;  // the session has a latitude/longitude pair
  bool has_pos_x = false;     // a channel named exactly "pos_x"
  bool compare_mode = false;
  bool split_active = false;
  bool video_attached = false;
  bool elevation_running = false;
  bool floating = true;  // the central area's windows float rather than tile
  bool minimap_open = false;
  bool lap_strip_shown = false;
  bool estimate_from_sound = false;
  fw::Theme theme = fw::Theme::Paper;
  Lang lang = Lang::Fr;
};

// A French text and its English counterpart; both null: none.
struct CommandText {
  const char* fr = nullptr;
  const char* en = nullptr;
  bool empty() const { return fr == nullptr; }
  const char* now() const { return fr ? translate(fr, en) : ""; }
};

struct Command {
  // None for a window kind's own command, which is not the table's to run.
  std::optional<CommandId> key;
  const char* id;  // dotted, stable: "vexo.file.open"
  const char* icon;
  // The row's text; empty where the row shows a name owned elsewhere (a theme's, an
  // elevation source's).
  CommandText label;
  // The palette's wording when it differs from the row's.
  CommandText palette_label = {};
  CommandText hover = {};           // over an enabled row
  CommandText disabled_hover = {};  // over a dimmed row
  const char* shortcut = "";        // shown beside the entry
  bool (*enabled)(const CommandState&) = nullptr;
  // A check row: ticked while this holds.
  bool (*checked)(const CommandState&) = nullptr;
  // The menu stays open after the row is clicked (rows that are stepped or ticked in turn).
  bool keeps_menu_open = false;
};

std::span<const Command> command_table();
const Command& command(CommandId key);
// The command of a dotted id, if any.
std::optional<CommandId> command_by_id(std::string_view id);

bool command_enabled(CommandId key, const CommandState& state);
// Unticked for a command that is not a check row.
bool command_checked(CommandId key, const CommandState& state);
// The palette's text in the current language.
const char* command_palette_label(const Command& command);

// The palette's fixed entries, in its order: the commands, the two themes, the zooms.
std::span<const CommandId> palette_command_list();

}  // namespace vexo
