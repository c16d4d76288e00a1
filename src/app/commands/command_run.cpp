/*
 * Carries out the command requests of the interface. run_command takes an optional request and
 * visits its variant: a plain command id goes to the large switch in run_table_command, while
 * requests that carry data, such as a channel, a time or a file, are handled by their own lambdas.
 * Many commands only set a flag or a mode in the state for other code to act on; others call the
 * session's functions directly. Settings changed by the theme, language and zoom helpers are
 * stored at once.
 */
#include "app/commands/command_run.h"

#include "VexoFramework/context.h"
#include "VexoFramework/zoom.h"
#include "app/commands/compare_mode.h"
#include "app/commands/file_commands.h"
#include "app/layout/layout_file_commands.h"
#include "app/merge/browse_folder_step.h"
#include "app/merge/merge_files_step.h"
#include "app/openf1/openf1_dialog.h"
#include "app/ui/ui_state.h"
#include "i18n/i18n.h"
#include "session/channel_panel/channel_open.h"
#include "session/circuits/circuits_actions.h"
#include "session/comparison/comparison.h"
#include "session/computed_channels/computed_channel_commands.h"
#include "session/computed_channels/track_elevation_job.h"
#include "session/layout/layout_apply.h"
#include "session/menus/title_language.h"
#include "session/menus/window_builders.h"
#include "session/shell/kind_state.h"
#include "session/shell/prefs_store.h"
#include "session/video/video_attach.h"

namespace vexo {

namespace {

// Merges several lambdas into one object by inheriting from each and exposing all their call
// operators, so that std::visit picks one by the type held. The template arguments are deduced
// from the braces, which C++20 allows for an aggregate without a deduction guide.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};

void set_theme(AppState& s, fw::Theme theme) {
  s.prefs.user.appearance.theme = theme;
  store_prefs(s);
}

void set_lang(AppState& s, Lang lang) {
  // Retitling needs the language being left as well as the new one, so it must run before the
  // preference is overwritten. The other way round, both arguments would be the new language.
  retitle_for_language(s.view, s.prefs.user.lang, lang);
  s.prefs.user.lang = lang;
  set_language(lang);
  store_prefs(s);
}

// The key must be one of the zoom commands, as its table id selects what the framework does to the
// scale. The preferences are written only when the scale really moved, so a zoom that leaves it as
// it was costs no store.
void zoom(AppState& s, CommandId key) {
  const float before = s.prefs.user.appearance.scale;
  fw::run_zoom_command(command(key).id, s.prefs.user.appearance);
  if (s.prefs.user.appearance.scale != before) store_prefs(s);
}

void report(AppState& s, PlotKind kind, const char* fr, const char* en) {
  // The title is taken in the language of the click and does not follow a later switch.
  open_plot_window_of_kind(s.loaded, s.view, kind, translate(fr, en));
}

// The delta function returns the channel changes it made, and they are appended to the session's
// list, after those already noted there. The distance, GPS acceleration and vehicle load commands
// follow the same pattern; a new command that adds channels should too, or its changes would be
// missing from that list.
void add_delta(AppState& s, DeltaMode mode) {
  s.loaded.channel_changes.append(
      add_delta_channels(s.loaded, s.status, s.analysis.lap_config, mode));
}

// The service is built from the preferences at each call, so an edited setting counts from the
// next fetch. The job itself is held in the state's jobs, not here.
void fetch_elevation(AppState& s, ElevationSource source) {
  start_elevation_fetch(s.loaded, elevation_service_from(s.prefs), source, s.status,
                        s.jobs.elevation);
}

// One case per command, with no default: a compiler that warns about unhandled enumerators can
// then point out a command added without a case, which at run time would silently do nothing.
// Availability is not checked at the top, so a case that depends on a session or a video has to
// cope without one, here or in what it calls.
void run_table_command(AppState& s, CommandId key) {
  DialogStates& dialogs = s.dialogs;
  switch (key) {
    case CommandId::OpenFile:
      open_file_dialog(s.ui->file_dialogs.get(), s.opening, s.analysis.aliases);
      break;
    case CommandId::BrowseFolder:
      open_folder_browser(dialogs.browse, s.ui->file_dialogs.get());
      break;
    case CommandId::ImportVideo:
      open_gopro_vbox_video(s, s.ui->file_dialogs.get());
      break;
    case CommandId::DownloadF1:
      open_openf1_dialog(dialogs.openf1, s.prefs);
      break;
    case CommandId::MergeFiles:
      open_merge_window(dialogs.merge);
      break;
    case CommandId::SaveV3d:
      save_v3d_file(s.ui->file_dialogs.get(), s.loaded, s.analysis, s.status);
      break;
    case CommandId::CloseSession:
      // Always with the option unticked; without a session there is nothing to close.
      dialogs.close_session_dialog.open = s.loaded.session.has_value();
      dialogs.close_session_dialog.reset_layout = false;
      break;
    case CommandId::Quit:
      fw::context().request_close();
      break;
    case CommandId::LapSplit:
      dialogs.laps_split_open = true;
      break;
    case CommandId::SplitMode: {
      // Entering the mode always starts afresh: cuts left pending by an earlier round are dropped
      // and an old confirmation request is withdrawn, so it cannot apply to the new cuts. Choosing
      // the command again while the mode is active therefore discards the cuts placed so far.
      SplitMode& split = s.loaded.split_mode;
      split.active = true;
      split.confirm_requested = false;
      split.pending_cuts.clear();
      break;
    }
    case CommandId::CompareMode:
      // Asks for compare mode on, so repeating this command does not leave it; ToggleCompareMode
      // below is the one that inverts the current state.
      set_compare_mode(s.loaded, s.compare, true);
      break;
    case CommandId::Circuits:
      open_circuits_window(s.loaded, dialogs.circuits_window_open, dialogs.circuit_name);
      break;
    case CommandId::VehicleProfile:
      dialogs.vehicle_open = true;
      break;
    case CommandId::DistanceChannel:
      s.loaded.channel_changes.append(add_distance_channel(s.loaded, s.status));
      break;
    case CommandId::GpsAccelerations:
      s.loaded.channel_changes.append(add_gps_accel_channels(s.loaded, s.status));
      break;
    // The analysis and its channel follow from the flag later in the frame.
    case CommandId::SoundEngineSpeed:
      // A toggle, unlike the estimator's command below, which only ever opens its window.
      s.analysis.analyseur.estimer_regime = !s.analysis.analyseur.estimer_regime;
      break;
    case CommandId::EngineSpeedEstimator:
      s.analysis.analyseur.open = true;
      break;
    case CommandId::DeltaTimeTrace:
      add_delta(s, DeltaMode::ByDistance);
      break;
    case CommandId::DeltaTimeByGps:
      add_delta(s, DeltaMode::ByGps);
      break;
    case CommandId::Georeference:
      dialogs.georef_open = true;
      break;
    case CommandId::ElevationOpenMeteo:
      fetch_elevation(s, ElevationSource::OpenMeteo);
      break;
    case CommandId::ElevationSrtm30m:
      fetch_elevation(s, ElevationSource::Srtm30m);
      break;
    case CommandId::ElevationEuDem25m:
      fetch_elevation(s, ElevationSource::EuDem25m);
      break;
    case CommandId::VirtualChannels:
      dialogs.virtual_channels.open = true;
      break;
    case CommandId::FunctionReference:
      dialogs.virtual_channels.reference_open = true;
      break;
    case CommandId::Aliases:
      dialogs.aliases_open = true;
      break;
    case CommandId::Glossary:
      dialogs.glossary_open = true;
      break;
    case CommandId::TimeGraph:
      open_time_window(s.loaded, s.view);
      break;
    case CommandId::XyGraph:
      open_xy_window(s.loaded, s.view);
      break;
    case CommandId::XyzGraph:
      open_xyz_window(s.loaded, s.view);
      break;
    case CommandId::NumericTable:
      open_table_window(s.loaded, s.view);
      break;
    case CommandId::Histogram:
      open_histogram_window(s.loaded, s.view);
      break;
    case CommandId::PsdAnalysis:
      open_psd_window(s.loaded, s.view);
      break;
    case CommandId::Rainfall:
      open_rainfall_window(s.loaded, s.view);
      break;
    case CommandId::Bargraph:
      report(s, PlotKind::Bars, "Bargraph", "Bargraph");
      break;
    case CommandId::Gauges:
      report(s, PlotKind::Gauge, "Jauges", "Gauges");
      break;
    case CommandId::DisplayValues:
      report(s, PlotKind::Value, "Valeurs", "Values");
      break;
    case CommandId::GgDiagram:
      open_gg_window(s.loaded, s.view);
      break;
    case CommandId::LapReport:
      report(s, PlotKind::LapReport, "Rapport de laps", "Lap report");
      break;
    case CommandId::CornerReport:
      report(s, PlotKind::CornerReport, "Rapport par virage", "Corner report");
      break;
    case CommandId::DeltaReport:
      report(s, PlotKind::DeltaReport, "Rapport d'écart", "Delta report");
      break;
    case CommandId::SessionSummary:
      report(s, PlotKind::SessionStats, "Bilan de session", "Session summary");
      break;
    case CommandId::LapTrend:
      report(s, PlotKind::Trend, "Tendance", "Trend");
      break;
    case CommandId::GpsMap:
      open_gps_map(s.loaded, s.view);
      break;
    case CommandId::CircuitThumbnail:
      // Flips the flag, so the same command both shows and hides the miniature, whereas most
      // window commands here only open theirs.
      s.analysis.minimap.open = !s.analysis.minimap.open;
      break;
    case CommandId::VideoView:
      // Without a video there is nothing to add a view to, and the command does nothing.
      if (s.media.video) add_video_view(*s.media.video);
      break;
    case CommandId::ThemeSystem:
      set_theme(s, fw::Theme::System);
      break;
    case CommandId::ThemePaper:
      set_theme(s, fw::Theme::Paper);
      break;
    case CommandId::ThemeNight:
      set_theme(s, fw::Theme::Night);
      break;
    case CommandId::ThemeOscilloscope:
      set_theme(s, fw::Theme::Oscilloscope);
      break;
    case CommandId::ThemeLab:
      set_theme(s, fw::Theme::Lab);
      break;
    case CommandId::ThemeDraft:
      set_theme(s, fw::Theme::Draft);
      break;
    case CommandId::LanguageFr:
      set_lang(s, Lang::Fr);
      break;
    case CommandId::LanguageEn:
      set_lang(s, Lang::En);
      break;
    case CommandId::LapBar:
      s.view.lap_strip_shown = !s.view.lap_strip_shown;
      break;
    case CommandId::FloatingWindows:
      // The arrangement is set, not toggled: choosing the one already in use leaves it as it is.
      s.view.arrangement = WindowArrangement::Floating;
      break;
    case CommandId::TiledWindows:
      s.view.arrangement = WindowArrangement::Tiles;
      break;
    case CommandId::TileWindows:
      s.view.central.arrange_grid_request = 3;
      break;
    case CommandId::SaveLayout:
      save_layout_command(s.ui->file_dialogs.get(), s);
      break;
    case CommandId::LoadLayout:
      // An empty result means no layout was obtained, and the current one then stays untouched.
      if (auto layout = load_layout_command(s.ui->file_dialogs.get())) apply_layout(s, *layout);
      break;
    case CommandId::UserGuide:
      dialogs.user_guide_requested = true;
      break;
    case CommandId::About:
      dialogs.about.open = true;
      break;
    case CommandId::ToggleCompareMode:
      set_compare_mode(s.loaded, s.compare, !s.compare.compare_mode);
      break;
    case CommandId::VehicleLoadChannels:
      s.loaded.channel_changes.append(
          add_vehicle_load_channels(s.loaded, s.status, s.analysis.vehicle));
      break;
    case CommandId::ZoomIn:
    case CommandId::ZoomOut:
    case CommandId::ZoomReset:
      zoom(s, key);
      break;
    case CommandId::Fusion:
      // The step shown when it was closed comes back with it.
      s.analysis.fusion_dock.open = true;
      break;
    case CommandId::GpsAlignment:
      s.dialogs.rtk_open = true;
      break;
    // Rows of windows not in the program yet, and the running download's stand-in.
    case CommandId::ElevationRunning:
    case CommandId::View3d:
    case CommandId::Render3d:
      break;
  }
}

}  // namespace

// Does nothing for an empty request, so a caller can pass on its optional without testing it
// first.
void run_command(AppState& s, const std::optional<CommandRequest>& request) {
  if (!request) return;
  namespace cr = command_request;
  // The lambdas hold the state by reference and are used only within this call. A time request
  // moves the cursor to the value as given, with no clamping to the session's range here.
  const Overloaded runner{
      [&](CommandId key) { run_table_command(s, key); },
      [&](const cr::OpenChannel& r) { open_channel_in_time_window(s.loaded, s.view, r.channel); },
      [&](const cr::GoToTime& r) { s.loaded.cursor_time = r.time_s; },
      // Choosing a file entry compares it: compare mode goes on (through the switch that
      // drops the joined-laps view, which only the raw view has), then the file is ticked or
      // unticked.
      [&](const cr::CompareFile& r) {
        // The switch is made only when the mode is off, so choosing a second file does not run it
        // again.
        if (!s.compare.compare_mode) set_compare_mode(s.loaded, s.compare, true);
        // Choosing the same entry twice ticks it and then unticks it, but compare mode stays on
        // after the second choice.
        toggle_compared_entry(s.compare, compare_source_of(r.file), std::nullopt);
      },
      [&](const cr::StorePrefs&) { store_prefs(s); },
      [&](const cr::Own& r) {
        // Both the command and its function may be absent, and the request is then ignored;
        // calling through either one unset would fail.
        if (r.command && r.command->run) {
          // The command works on a KindState made from the application state instead of receiving
          // the AppState itself. It is made anew for each request and ends with it, so a command
          // must not keep a reference to it.
          KindState lent = kind_state(s);
          r.command->run(lent);
        }
      }};
  // Each type the request can hold needs a lambda above that accepts it: adding one to the variant
  // without a handler stops the build here.
  std::visit(runner, *request);
}

}  // namespace vexo
