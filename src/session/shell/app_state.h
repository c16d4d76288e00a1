#pragma once
// The one record that holds everything the running program knows. Created once at start,
// owned by the application object and lent to the frame; nothing keeps a reference into it
// between frames, and nothing keeps a reference to its `Dataset` across the steps of a frame
// (a step may install or close a session).
//
// The state is grouped by role, and functions take the group they use:
//   loaded        the session and everything derived from it, replaced whole by install/close
//   compare       the comparison of laps and files
//   analysis      lap, circuit, alias, vehicle and fusion settings that outlive a session
//   view          tabs with the live windows and map, the central area, the layout save
//   prefs         appearance and the preferences file's values
//   status        the status line's error and notice
//   dialogs       open flags and contents of dialogs and secondary windows
//   channel_list  the channel list's search, sort, caches, pins and glossary
//   media         the attached video and its pending attachment
//   jobs          the session's background jobs and their last results
//   opening       the file being read to become the next session
//   ui            the framework's widget states and the native dialogs, for the interface

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "VexoFramework/appearance.h"
#include "VexoFramework/tiling/tile_tree.h"
#include "analysis/joined_laps.h"
#include "base/background_job.h"
#include "base/channel.h"
#include "base/staged_copy.h"
#include "data/alias_config.h"
#include "data/channel_search.h"
#include "data/dataset.h"
#include "data/file_meta.h"
#include "data/lap.h"
#include "data/lap_config.h"
#include "data/video_telemetry.h"
#include "engine_speed_model/engine_speed_analyser.h"
#include "i18n/i18n.h"
#include "map_model/gps_map_state.h"
#include "map_model/minimap_model.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/time/decimation_share.h"
#include "session/channel_panel/channel_changes.h"
#include "session/channel_panel/channel_list_cache.h"
#include "session/comparison/comparison_rebuild.h"
#include "session/computed_channels/formula_refresh.h"
#include "session/computed_channels/virtual_channel_editor.h"
#include "session/dialogs/alias_glossary_state.h"
#include "session/layout/layout_save_state.h"
#include "session/layout/window_kind.h"
#include "session/loading/session_file_read.h"
#include "session/merge/browse_state.h"
#include "session/merge/merge_dialog_state.h"
#include "session/openf1/openf1_dialog_state.h"
#include "session/shell/neighbour_configs.h"
#include "session/video/camera_note.h"
#include "session/video/disjoint_video.h"
#include "session/video/engine_speed_estimate.h"
#include "settings/layout_config.h"
#include "settings/prefs.h"
#include "video_model/video_window.h"

namespace vexo {

// The function-key layouts: which panes the central area keeps.
enum class LayoutPreset : std::uint8_t { All = 0, Graphs = 1, Video = 2, Map = 3, VideoGraphs = 4 };

struct StatusNote {
  std::string text;
  bool warning = false;
  // The remembered VBOX offset that moved the log this note tells of: the bar offers to
  // forget it beside the note, and a note that replaces this one drops the offer.
  std::optional<double> remembered_vbo_offset_h;
  // An imported camera recording's note: what it says, from which `text` is written again in
  // the language shown.
  std::optional<CameraNote> camera;
};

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

// Lap-split mode: cuts placed with L at the cursor, confirmed with Enter.
struct SplitMode {
  bool active = false;
  bool confirm_requested = false;
  std::vector<double> pending_cuts;  // ascending, no two closer than 1e-6 s
};

struct AboutState {
  bool open = false;
};

struct CloseSessionState {
  bool open = false;
  bool reset_layout = false;
};

// The question asked when the program is told to quit with unsaved session changes.
struct QuitConfirmState {
  bool open = false;
  bool confirmed = false;  // the user chose to quit: the next close request goes through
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

// The file a compared selection belongs to: the open session, or a compared file by its
// position in `Comparison::compared_files` (files are only ever removed all together, so a
// position stays valid while the session is open).
struct CompareMain {
  bool operator==(const CompareMain&) const = default;
};
struct CompareFile {
  std::size_t index = 0;
  bool operator==(const CompareFile&) const = default;
};
using CompareSource = std::variant<CompareMain, CompareFile>;

// The compared file's position, none for the open session.
inline std::optional<std::size_t> compared_file_index(const CompareSource& source) {
  if (const auto* f = std::get_if<CompareFile>(&source)) return f->index;
  return std::nullopt;
}
inline CompareSource compare_source_of(std::optional<std::size_t> file) {
  if (file) return CompareFile{*file};
  return CompareMain{};
}

// A file added to the comparison.
struct ComparedFile {
  Dataset dataset;  // calibrated and filtered as the main session shows its own channels
  std::optional<VideoSource> video_origin;  // a camera file's own video
  std::string display_name;
  std::vector<Lap> laps;
  FileMeta meta;
  bool keep_laps = false;  // the laps came with the data (OpenF1): never recomputed
};

// One ticked selection: a lap of a file, or the whole file (no lap). Its identity is
// (source, lap).
struct ComparedEntry {
  CompareSource source;
  std::optional<std::size_t> lap;
  double time_offset = 0.0;  // s, added to the start-aligned time
  CurveColor colour;
};

// What the delta channels are measured against.
enum class DeltaRefMode : std::uint8_t { Fastest = 0, First = 1, Chosen = 2 };

// The selection designated with "Δréf".
struct DeltaRefChoice {
  CompareSource source;
  std::optional<std::size_t> lap;
  bool operator==(const DeltaRefChoice&) const = default;
};

// The loaded session and everything derived from it. Installing or closing a session
// replaces this record whole, so nothing derived from one file outlives it.
// What only a session file keeps, as it stood when the session was installed or last saved:
// the lap split and the names of the computed channels. Quitting compares the session with it.
struct SessionSaveMark {
  LapConfig lap_config;
  bool laps_edited = false;
  std::vector<std::string> computed_channels;
  bool operator==(const SessionSaveMark&) const = default;
};

struct LoadedSession {
  std::optional<Dataset> session;
  // Counts the sessions installed and closed: a background job that delivers to "the
  // session" checks that it is still the one it started with.
  std::uint64_t serial = 0;
  // The joined-laps view of `selected_laps`, rebuilt from scratch by
  // `build_lap_selection_view`; while `lap_view` is set it is what the views draw, and
  // `cursor_time` counts on its axis.
  std::optional<Dataset> lap_view;
  std::vector<JoinSegment> joined_segments;  // empty without a joined view
  double joined_total_s = 0.0;
  std::vector<Lap> joined_laps;
  std::vector<std::vector<double>> joined_sector_durations;
  double cursor_time = 0.0;
  FileMeta file_meta;
  std::vector<Lap> session_laps;
  std::vector<std::vector<double>> sector_times;
  bool session_laps_given = false;
  bool laps_edited = false;        // laps erased or merged by hand since the last recomputation
  std::vector<double> lap_speeds;  // per lap, top speed in km/h; empty without a speed channel
  std::vector<std::uint8_t> lap_marks;     // one byte per lap, 255 for a new lap
  std::vector<std::size_t> selected_laps;  // the lap selector's choice, in choice order
  std::size_t selected_lap = 0;            // the lap strip's current lap
  std::optional<std::size_t> reference_lap_pin;
  SplitMode split_mode;
  std::vector<Seg> sector_lines;
  // The latitude and longitude channels the last lap recomputation cut the laps on.
  std::pair<std::string, std::string> lap_positions;
  // Names of the channels `apply_channel_aliases` made in `session`.
  std::vector<std::string> alias_channels;
  SessionSaveMark saved_mark;
  // The edits of `session`'s channel table asked for this frame, made by the frame's channel
  // step; they name this session's channels, so they go with it.
  ChannelChanges channel_changes;
};

// The comparison of laps and files. None of it is saved: a comparison lasts while its session
// stays open, except the reference mode and choice, which outlive a session change.
struct Comparison {
  bool compare_mode = false;
  std::vector<ComparedFile> compared_files;
  std::vector<ComparedEntry> compared_entries;  // in tick order; entry 0 aligns the others
  DeltaRefMode delta_ref_mode = DeltaRefMode::Fastest;
  std::optional<DeltaRefChoice> delta_ref_choice;
  std::optional<std::size_t> offset_drag_entry;  // follows horizontal drags in time windows
  unsigned compare_colour_counter = 0;           // entries ticked since the session opened
  std::string comparison_signature;              // last one seen by the refresh
  ComparisonRebuild rebuild;                     // the channels being rebuilt off the frame
};

// The analysis settings that the layout saves and that outlive any one session.
struct AnalysisSettings {
  LapConfig lap_config;
  std::uint8_t lap_order = 0;
  std::uint8_t sector_display = 0;
  CircuitLibrary circuits;
  GeoTransform track_georef{0.0, 0.0, 0.0, 0.1};
  std::vector<AliasConfig> aliases;
  VehicleConfig vehicle;
  std::string maptiler_key;
  MinimapState minimap;
  AnalyseurConfig analyseur;
  std::optional<FusionConfig> fusion;
  bool fusion_dock_open = false;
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

// Appearance and what the preferences file keeps.
struct PreferenceState {
  UserPrefs user;  // what the preferences file keeps, written whole on each change
  std::optional<std::uint8_t> last_palette_index;
};

struct StatusLine {
  std::optional<std::string> error_text;
  std::optional<StatusNote> status_note;
};

// Open flags and contents of the dialogs and secondary windows.
struct DialogStates {
  AboutState about;
  bool user_guide_requested = false;
  CloseSessionState close_session_dialog;
  QuitConfirmState quit_dialog;
  MergeDialogState merge;
  BrowseState browse;
  OpenF1Dialog openf1;
  bool georef_open = false;
  bool circuits_window_open = false;
  bool vehicle_open = false;
  bool laps_split_open = false;
  bool aliases_open = false;
  bool glossary_open = false;
  bool maptiler_key_open = false;
  bool rtk_open = false;
  bool view3d_open = false;
  bool splat_open = false;
  std::string circuit_name;               // the circuit library's name field
  VirtualChannelEditor virtual_channels;  // with the function reference's state
  AliasGlossaryState alias_glossary;      // the alias and glossary windows' own state
};

// The channel list: its search, sort, groups and caches, and the pins and glossary.
struct ChannelListState {
  std::string channel_search;  // emptied when the session closes; not saved
  bool channel_sort_az = false;
  std::set<std::string> collapsed_channel_groups;  // group keys; not saved
  ChannelNameIndex channel_name_index;             // lower-cased names of the shown table
  ChannelListCache channel_list_cache;             // the list's rows while their inputs stay
  // Pins and glossary, by channel name.
  std::unordered_map<std::string, bool> pins;
  std::unordered_map<std::string, std::string> glossary;
};

// The attached video, if any, and its pending attachment.
struct AttachedMedia {
  std::optional<VideoWindow> video;
  std::optional<DisjointVideoState> disjoint;
  // The engine speed read from the video's sound; its settings are the layout's.
  EngineSpeedAnalyser engine_speed;
  EngineSpeedEstimate engine_speed_estimate;
};

// Background jobs of the session; a new or closed session abandons them (each job stops
// and joins its own thread).
struct SessionJobs {
  std::optional<BackgroundJob<ElevationResult>> elevation_receiver;
  std::vector<double> elevation_values;
  SharedTime elevation_time;           // the time base of elevation_values (empty: the session's)
  FormulaRecompute formula_recompute;  // the formula channels computed off the frame
  std::optional<MergeJob> merge;       // the merge window's merge, until it is installed
};

struct UiState;

struct AppState {
  // The program's state: its own kinds of pane and window and the interface's record (made
  // by the interface, which alone knows that record).
  AppState();
  // A state with these kinds and no interface record, for the session layer alone.
  explicit AppState(WindowKinds kinds);
  ~AppState();
  AppState(AppState&&);
  AppState& operator=(AppState&&);

  LoadedSession loaded;
  Comparison compare;
  AnalysisSettings analysis;
  ViewState view;
  PreferenceState prefs;
  StatusLine status;
  DialogStates dialogs;
  ChannelListState channel_list;
  AttachedMedia media;
  SessionJobs jobs;
  // The file being read for the next session: not a job of the session it will replace.
  SessionOpens opening;
  // What only the interface keeps (app/ui_state.h): never null in the program's state but
  // in a moved-from one. Its deleter comes with it, so that the state is destroyed where
  // the record's type is unknown.
  std::unique_ptr<UiState, void (*)(UiState*)> ui{nullptr, nullptr};
  // The kinds of pane and window the shell reaches.
  WindowKinds kinds;
};

// Whether the cursor plays: the attached video's window plays it, and without one nothing
// does.
inline bool video_playing(const AttachedMedia& media) {
  return media.video && media.video->playing;
}

// The tab name "Panneau N" / "Panel N".
std::string default_tab_name(std::size_t number);

// The session data set that plots and maps draw: the joined laps when shown, else the
// session; null with neither.
const Dataset* shown_dataset(const LoadedSession& loaded);
Dataset* shown_dataset(LoadedSession& loaded);

}  // namespace vexo
