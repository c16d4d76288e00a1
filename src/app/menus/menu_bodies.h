#pragma once
// The bodies of the six menus of the menu bar and of their submenus. Each is called every
// frame while its popup is open and draws its rows. A row that only edits what its body was
// given does so at once; a row whose command reaches further returns it, and the menu bar
// runs it before the menu ends: at most one command a frame.

#include <cstdint>
#include <optional>

#include "maps3d/elevation_source.h"
#include "session/shell/app_state.h"

namespace vexo {

// The commands the menu rows ask for, run by `run_menu_command`.
enum class MenuCommand : std::uint8_t {
  OpenFile,
  BrowseFolder,
  DownloadF1,
  MergeFiles,
  SaveV3d,
  CloseSession,
  Quit,
  LapSplit,
  SplitMode,
  CompareMode,
  Circuits,
  VehicleProfile,
  DistanceChannel,
  GpsAccelerations,
  DeltaTimeTrace,
  DeltaTimeByGps,
  Georeference,
  VirtualChannels,
  FunctionReference,
  Aliases,
  Glossary,
  SaveLayout,
  LoadLayout,
  StorePrefs,  // the preferences were changed in place: write them
  About,
  ToggleMinimap,
  AddVideoView,  // one more view on the attached video
  ImportVideo,   // a camera recording: its telemetry and its video
  // The track's altitude from one of the elevation sources, in their order.
  ElevationOpenMeteo,
  ElevationSrtm30m,
  ElevationEuDem25m,
};

// What the Windows menu's rows read besides the session and the view.
struct WindowsMenuView {
  bool session_loaded = false;
  bool minimap_open = false;
  bool video_attached = false;
};

std::optional<MenuCommand> file_menu(bool session_loaded);
std::optional<MenuCommand> session_menu(const LoadedSession& loaded, bool session_loaded);
// `analyseur` takes the engine-speed estimate's own rows.
std::optional<MenuCommand> channels_menu(const LoadedSession& loaded, const Comparison& compare,
                                         const AttachedMedia& media, const SessionJobs& jobs,
                                         AnalyseurConfig& analyseur, bool session_loaded,
                                         bool has_position);
void engine_speed_menu(AnalyseurConfig& analyseur, bool estimator_available);
// The source clicked, if any; the menu is then closed.
std::optional<ElevationSource> elevation_source_menu();
WindowsMenuView windows_menu_view(const MinimapState& minimap, const AttachedMedia& media,
                                  bool session_loaded);
// The rows of every kind of window, each drawn by its kind.
std::optional<MenuCommand> windows_menu(const WindowKinds& kinds, const LoadedSession& loaded,
                                        const WindowsMenuView& shown, ViewState& view);
void instruments_menu(const LoadedSession& loaded, ViewState& view, bool session_loaded);
// The Windows menu's rows of each kind of window, in the menu's order: the entries of the
// kinds' table.
std::optional<MenuCommand> plot_windows_menu(const LoadedSession& loaded,
                                             const WindowsMenuView& shown, ViewState& view);
std::optional<MenuCommand> map_windows_menu(const LoadedSession& loaded,
                                            const WindowsMenuView& shown, ViewState& view);
std::optional<MenuCommand> view3d_menu(const LoadedSession& loaded, const WindowsMenuView& shown,
                                       ViewState& view);
std::optional<MenuCommand> video_view_menu(const LoadedSession& loaded,
                                           const WindowsMenuView& shown, ViewState& view);
std::optional<MenuCommand> display_menu(ViewState& view, PreferenceState& prefs,
                                        bool session_loaded);
std::optional<MenuCommand> theme_menu(fw::Settings& settings);
std::optional<MenuCommand> language_menu(ViewState& view, PreferenceState& prefs);
std::optional<MenuCommand> interface_scale_menu(fw::Settings& settings);
std::optional<MenuCommand> help_menu();

// Carries out a menu row's command at once; none does nothing.
void run_menu_command(AppState& state, std::optional<MenuCommand> command);

// The Session menu's comparison command and the mode selector's switch: the joined-laps view
// exists only in the Raw view, so entering Compare drops it and the curves follow.
void set_compare_mode(LoadedSession& loaded, Comparison& compare, ViewState& view, bool on);

}  // namespace vexo
