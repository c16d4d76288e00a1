#include "app/shell/app_update.h"

#include <imgui.h>

#include <chrono>
#include <utility>

#include "VexoFramework/context.h"
#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/panels.h"
#include "VexoFramework/plot/plot_store.h"
#include "VexoFramework/zoom.h"
#include "app/channel_panel/channel_changes.h"
#include "app/circuits/circuits_window.h"
#include "app/circuits/georeference_window.h"
#include "app/circuits/vehicle_profile_window.h"
#include "app/commands/command_run.h"
#include "app/commands/shortcut_keys.h"
#include "app/dialogs/about_window.h"
#include "app/dialogs/alias_glossary_windows.h"
#include "app/dialogs/close_session_window.h"
#include "app/dialogs/quit_confirm_window.h"
#include "app/laps/lap_split_windows.h"
#include "app/layout/central_area.h"
#include "app/layout/kind_windows.h"
#include "app/layout/layout_autosave_step.h"
#include "app/layout/tab_bar.h"
#include "app/merge/browse_folder_step.h"
#include "app/merge/merge_files_step.h"
#include "app/openf1/openf1_dialog.h"
#include "app/palette/palette_step.h"
#include "app/shell/frame_start.h"
#include "app/shell/layout_preset_keys.h"
#include "app/ui/ui_state.h"
#include "app/video/disjoint_video_dialog.h"
#include "app/video/video_window_frame.h"
#include "i18n/i18n.h"
#include "session/circuits/track_georeference.h"
#include "session/comparison/comparison.h"
#include "session/computed_channels/computed_channel_commands.h"
#include "session/computed_channels/formula_refresh.h"
#include "session/computed_channels/track_elevation_job.h"
#include "session/fusion/fusion_run.h"
#include "session/install/merged_session_install.h"
#include "session/install/openf1_delivery.h"
#include "session/install/session_install.h"
#include "session/install/session_open.h"
#include "session/layout/layout_file.h"
#include "session/layout/map_pane_feed.h"
#include "session/layout/window_refresh.h"
#include "session/layout/window_requests.h"
#include "session/shell/channel_change_targets.h"
#include "session/shell/command_state.h"
#include "session/shell/kind_state.h"
#include "session/shell/one_shot_requests.h"
#include "session/shell/prefs_store.h"
#include "session/video/engine_speed_frame.h"
#include "session/video/video_attach.h"
#include "session/view/tabs.h"

namespace vexo {

namespace {

// A finished merge goes in as every session does, across the whole state.
MergeInstall merged_session_install(AppState& state) {
  return [&state](MergedSession merged, std::optional<SessionPreparation> prepared,
                  const std::optional<MergedVideo>& video) {
    if (!install_merged_session(state, std::move(merged), std::move(prepared))) return false;
    if (video) follow_merged_video(state.media.video, *video);
    return true;
  };
}

// A downloaded car becomes the session or joins its comparison.
OpenF1CarDelivery openf1_car_delivery(AppState& state) {
  return [&state](DriverLoad car) -> std::optional<std::uint64_t> {
    if (!deliver_openf1_car(state, std::move(car))) return std::nullopt;
    return state.loaded.serial;
  };
}

}  // namespace

void app_update(AppState& state) {
#ifndef NDEBUG
  const PendingRequests requests_at_start = pending_requests(state);
#endif
  // 1–6: start of the frame.
  // The shortcuts first, so a zoom key's scale is installed by this frame's theme step.
  if (const auto pressed = shortcut_command()) run_command(state, *pressed);
  frame_start_settings(state.prefs);
  retell_camera_note(state.status);
  remap_curve_colours(state.prefs, state.view, state.compare);
  state.view.frame_copies = CopyBudget{};
  // A file read in the background becomes the session before anything of the frame looks at
  // the session; while it reads, frames keep coming to find it done.
  if (poll_session_open(state)) fw::context().request_repaint(0.05);
  split_mode_keys(state.loaded);

  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  fw::PanelStack panels(
      ImRect(viewport->WorkPos, ImVec2(viewport->WorkPos.x + viewport->WorkSize.x,
                                       viewport->WorkPos.y + viewport->WorkSize.y)));

  // 7: the menu bar, and the command its menus asked for.
  run_command(state, show_kind_panels(panels, kind_state(state), PanelStage::MenuBar));

  // 8–17: the dialogs whose flags are set. Escape is theirs unless a text field, the
  // command palette, a popup or the lap-split keys take it.
  fw::begin_dialog_frame(
      !fw::text_field_has_focus() && !state.ui->command_palette.open &&
      !state.loaded.split_mode.active &&
      !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
  if (about_step(state.dialogs, state.prefs, state.ui->about_logo)) store_prefs(state);
  if (show_close_session_window(state.dialogs.close_session_dialog, state.loaded, state.compare,
                                state.media)) {
    close_session(state, state.dialogs.close_session_dialog.reset_layout);
    state.status.status_note = session_closed_note();
  }
  if (state.dialogs.quit_dialog.open) {
    quit_confirm_step(state.dialogs.quit_dialog, state.loaded, state.analysis, state.prefs,
                      state.status, state.ui->file_dialogs.get());
  }
  if (state.dialogs.openf1.open)
    openf1_dialog_step(state.dialogs.openf1, state.prefs, state.loaded.serial);
  poll_openf1_jobs(state.dialogs.openf1, state.status, state.loaded.serial,
                   openf1_car_delivery(state));
  if (georeference_step(state.dialogs.georef_open, state.analysis.track_georef, state.loaded)) {
    state.loaded.channel_changes.append(
        track_georeference_changes(state.loaded, state.status, state.analysis.track_georef));
  }
  if (const auto circuits =
          show_circuits_window(state.dialogs, state.analysis.circuits, state.loaded, state.view)) {
    if (circuits->apply_request) {
      apply_circuit(state.loaded, state.compare, state.view, state.status, state.analysis,
                    *circuits->apply_request);
    }
    perform_circuits_requests(state.loaded, state.dialogs.circuit_name, state.analysis, state.view,
                              state.status, *circuits);
  }
  // After the window, and once: the command reads the profile as this frame left it.
  if (vehicle_profile_step(state.dialogs.vehicle_open, state.analysis.vehicle))
    state.loaded.channel_changes.append(
        add_vehicle_load_channels(state.loaded, state.status, state.analysis.vehicle));
  poll_merge(state.dialogs.merge, state.jobs, state.loaded, state.view.frame_copies,
             state.analysis.aliases, state.status, merged_session_install(state));
  if (show_merge_window(state.dialogs.merge, state.jobs, state.loaded, state.prefs, state.status,
                        state.ui->file_dialogs.get())) {
    store_prefs(state);
  }
  if (state.media.disjoint) {
    bool open = true;
    const DisjointRequests answer = show_disjoint_video_window(*state.media.disjoint, open);
    apply_disjoint_outcome(state, answer, open);
  }
  browse_folder_step(state.dialogs.browse, state.ui->file_dialogs.get(), state.opening,
                     state.analysis.aliases);

  // 18–21: command palette, tab keys, layout presets.
  run_command(state, show_session_palette(state.loaded, state.compare, state.kinds,
                                          command_state(state), state.ui->command_palette));
  comparison_refresh(state.loaded, state.compare, video_playing(state.media),
                     state.analysis.lap_config.min_lap_s);
  if (auto answer = poll_formula_recompute(state.jobs.formula_recompute)) {
    state.loaded.channel_changes.add(InstallFormulaValues{std::move(*answer)});
  }
  if (auto n = tab_key_request()) {
    TabRequests switch_request;
    switch_request.switch_to = *n;
    apply_tab_requests(state.view, switch_request);
  }
  if (auto preset = layout_preset_keys(state)) {
    apply_layout_preset(state.view, state.status, std::move(*preset));
  }

  // 22–27: the panels around the central area: status bar, lap strip, channel list, comparison
  // tree, tab bar.
  run_command(state, show_kind_panels(panels, kind_state(state), PanelStage::Fixed));

  // The video before the context: while it plays it moves the cursor, which the plots, the
  // map and the video's own panes of this frame then all read.
  video_window_frame(state.loaded, state.compare, state.media);
  // The engine speed from the video's sound asks for "RPM_VIDEO" to be added, replaced or
  // removed; the channel step makes it once every window has drawn.
  if (const auto delay =
          engine_speed_frame_step(state.loaded, state.media, state.status, state.analysis.analyseur,
                                  {std::chrono::steady_clock::now()})) {
    fw::context().request_repaint(std::chrono::duration<double>(*delay).count());
  }

  // A session of another file was installed: its plots show its whole data, not the ranges
  // the previous file was shown at.
  if (std::exchange(state.view.forget_plot_views, false)) fw::plot::plot_store().forget_views();

  // 28–30: what the windows read this frame. The context lends the session's laps, sectors,
  // cuts and split lines; nothing from here to the last window drawn changes them (the map
  // step and the decimation touch their own records only). A step placed in between that
  // could change them must build the context again.
  const FrameContext frame =
      build_frame_context(state.loaded, state.compare, state.view, state.analysis, state.media);
  if (state.view.map_state) {
    map_pane_feed(*state.view.map_state, frame, state.loaded, state.compare, state.prefs);
  }
  decimate_stale_time_windows(state.view, state.loaded, state.compare);

  // 31–32: the central area and what its windows asked for.
  run_command(state, show_kind_panels(panels, kind_state(state), frame));
  const ImRect central = show_central_area(kind_state(state), panels, frame);
  show_kind_windows(kind_state(state), frame, central);
  apply_window_requests(state.loaded, state.compare, state.view, state.analysis.lap_config,
                        state.status);

  // 33: the lap-split window, the alias and glossary windows, and the split confirmation.
  if (show_lap_split_window(state.dialogs.laps_split_open, state.loaded, state.compare, state.view,
                            state.analysis.lap_config, state.status)) {
    store_prefs(state);
  }
  state.loaded.channel_changes.append(
      alias_window_step(state.dialogs, state.loaded, state.analysis.aliases));
  glossary_window_step(state.dialogs, state.loaded, state.channel_list, state.status,
                       state.ui->file_dialogs.get());
  split_confirm_step(state.loaded, state.compare, state.view, state.analysis.lap_config,
                     state.status);

  // The fusion run the dock asked for, once every window has drawn: the frame waits for it,
  // and the channel step below puts its channels in.
  run_fusion(state.analysis.fusion_dock, state.analysis.fusion, state.loaded);
  // 40: the windows that change channels, then every edit of the channel table asked for
  // this frame, with the curves brought in step once.
  channel_changes_step(channel_change_targets(state));

  // The track's altitude when its job is done, then, last, the automatic layout save after
  // every window and dialog of the frame.
  if (poll_elevation_result(state.loaded, state.status, state.jobs.elevation)) {
    fw::context().request_repaint(0.15);
  }
  // Asked for after the channel step ran (the altitude): the next frame makes it at once.
  if (!state.loaded.channel_changes.empty()) fw::context().request_repaint(0.0);
  autosave_layout(state, state.view.layout_save, state.view.last_layout_bytes, state.status);
  fw::end_dialog_frame();

#ifndef NDEBUG
  check_requests_consumed(requests_at_start, state);
#endif
}

}  // namespace vexo
