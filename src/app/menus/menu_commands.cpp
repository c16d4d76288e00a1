/*
 * Carries out a menu command on the whole application state through one switch. Most cases are
 * short: some raise a flag in the dialog states, so that the window is drawn and the work done
 * elsewhere, while others call straight into the session, layout, elevation or video code. The
 * calls receive the parts of the state they work on, or the whole state where a command touches
 * many of them.
 */
#include <imgui.h>

#include "VexoFramework/context.h"
#include "app/layout/layout_file_commands.h"
#include "app/menus/file_commands.h"
#include "app/menus/menu_bodies.h"
#include "app/merge/browse_folder_step.h"
#include "app/merge/merge_files_step.h"
#include "app/openf1/openf1_dialog.h"
#include "app/shell/ui_state.h"
#include "session/circuits/circuits_actions.h"
#include "session/computed_channels/computed_channel_commands.h"
#include "session/computed_channels/track_elevation_job.h"
#include "session/layout/layout_apply.h"
#include "session/shell/prefs_store.h"
#include "session/video/video_attach.h"

namespace vexo {

void run_menu_command(AppState& state, std::optional<MenuCommand> command) {
  // Lets the caller pass a frame's result unconditionally; a frame without a click does nothing.
  if (!command) return;
  DialogStates& dialogs = state.dialogs;
  // There is no default case, so a compiler can warn when a new MenuCommand is left out; at run
  // time such a value would simply do nothing.
  switch (*command) {
    case MenuCommand::OpenFile:
      open_file_dialog(state.ui->file_dialogs.get(), state.opening, state.analysis.aliases);
      break;
    case MenuCommand::BrowseFolder:
      open_folder_browser(state.dialogs.browse, *state.ui);
      break;
    case MenuCommand::DownloadF1:
      open_openf1_dialog(state.dialogs.openf1, state.prefs);
      break;
    case MenuCommand::MergeFiles:
      open_merge_window(state.dialogs.merge);
      break;
    case MenuCommand::SaveV3d:
      save_v3d_file(state.ui->file_dialogs.get(), state.loaded, state.analysis, state.status);
      break;
    case MenuCommand::CloseSession:
      // Nothing is closed yet: this only opens the confirmation dialog. The layout flag is cleared
      // as well, so a value left from an earlier opening does not carry over.
      dialogs.close_session_dialog.open = true;
      dialogs.close_session_dialog.reset_layout = false;
      break;
    case MenuCommand::Quit:
      // Only requests the close; control returns here and the frame goes on.
      fw::context().request_close();
      break;
    case MenuCommand::LapSplit:
      dialogs.laps_split_open = true;
      break;
    case MenuCommand::SplitMode: {
      // Starts from a clean slate: choosing the command again while split mode is active drops the
      // cuts still pending and any confirmation being asked for.
      SplitMode& split = state.loaded.split_mode;
      split.active = true;
      split.confirm_requested = false;
      split.pending_cuts.clear();
      break;
    }
    case MenuCommand::CompareMode:
      // Passes true rather than toggling, so this command enters compare mode but never leaves it.
      set_compare_mode(state.loaded, state.compare, state.view, true);
      break;
    case MenuCommand::Circuits:
      open_circuits_window(state.loaded, dialogs);
      break;
    case MenuCommand::VehicleProfile:
      dialogs.vehicle_open = true;
      break;
    case MenuCommand::DistanceChannel:
      add_distance_channel(state.loaded, state.compare, state.view, state.jobs.formula_recompute,
                           state.status);
      break;
    case MenuCommand::GpsAccelerations:
      add_gps_accel_channels(state.loaded, state.compare, state.view, state.jobs.formula_recompute,
                             state.status);
      break;
    case MenuCommand::DeltaTimeTrace:
      // Shares its call with the GPS variant below; only the DeltaMode differs, here matching by
      // distance.
      add_delta_channels(state.loaded, state.compare, state.view, state.jobs.formula_recompute,
                         state.status, state.analysis.lap_config, DeltaMode::ByDistance);
      break;
    case MenuCommand::DeltaTimeByGps:
      add_delta_channels(state.loaded, state.compare, state.view, state.jobs.formula_recompute,
                         state.status, state.analysis.lap_config, DeltaMode::ByGps);
      break;
    case MenuCommand::Georeference:
      dialogs.georef_open = true;
      break;
    case MenuCommand::VirtualChannels:
      // The editor and the function reference have separate flags in the same dialog state, so
      // either can be opened without the other.
      dialogs.virtual_channels.open = true;
      break;
    case MenuCommand::FunctionReference:
      dialogs.virtual_channels.reference_open = true;
      break;
    case MenuCommand::Aliases:
      dialogs.aliases_open = true;
      break;
    case MenuCommand::Glossary:
      dialogs.glossary_open = true;
      break;
    case MenuCommand::ElevationOpenMeteo:
      // The three elevation cases differ only in the source passed to the fetch. A new source
      // needs its own case here besides its entry in the menu.
      start_elevation_fetch(state, ElevationSource::OpenMeteo);
      break;
    case MenuCommand::ElevationSrtm30m:
      start_elevation_fetch(state, ElevationSource::Srtm30m);
      break;
    case MenuCommand::ElevationEuDem25m:
      start_elevation_fetch(state, ElevationSource::EuDem25m);
      break;
    case MenuCommand::SaveLayout:
      save_layout_command(state.ui->file_dialogs.get(), state);
      break;
    case MenuCommand::LoadLayout:
      // An empty result, when no layout was obtained, leaves the current arrangement untouched.
      if (auto layout = load_layout_command(state.ui->file_dialogs.get()))
        apply_layout(state, *layout);
      break;
    case MenuCommand::StorePrefs:
      store_prefs(state);
      break;
    case MenuCommand::About:
      dialogs.about.open = true;
      break;
    case MenuCommand::ToggleMinimap:
      // Flips the flag, so the same command both shows and hides the minimap.
      state.analysis.minimap.open = !state.analysis.minimap.open;
      break;
    case MenuCommand::AddVideoView:
      // A view can only be added to a video that is already present; without one the command has
      // no effect.
      if (state.media.video) {
        add_video_view(*state.media.video);
      }
      break;
    case MenuCommand::ImportVideo:
      open_gopro_vbox_video(state, state.ui->file_dialogs.get());
      break;
  }
}

}  // namespace vexo
