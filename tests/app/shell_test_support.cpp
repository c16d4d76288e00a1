/*
 * Builds what the shell tests start from: a temporary HOME, in-memory sessions with predictable
 * values, and an AppState driven without the program's frame loop. started_app creates the state
 * and blocks in finish_opening until no open is under way. The map, channel and merge helpers then
 * each act on that same state, standing in for one part of a frame, so a test decides when each
 * part runs.
 */
#include "app/shell_test_support.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/merge/merge_files_step.h"
#include "app/shell/new_app_state.h"
#include "app/ui/ui_state.h"
#include "map_view/gps_map_window.h"
#include "session/channel_panel/channel_changes.h"
#include "session/install/merged_session_install.h"
#include "session/install/session_open.h"
#include "session/shell/channel_change_targets.h"
#include "session/shell/prefs_store.h"

namespace vexo::testing {

TempHome::TempHome() {
  if (const char* h = std::getenv("HOME")) {
    // The flag tells an unset HOME from an empty one. The text is copied because the setenv below
    // may invalidate the pointer getenv returned.
    had_home_ = true;
    old_home_ = h;
  }
  setenv("HOME", dir_.path().c_str(), 1);
  unsetenv("USERPROFILE");
}

TempHome::~TempHome() {
  // Runs before the member dir_ is destroyed, so HOME no longer names the folder when its owner
  // goes away.
  if (had_home_) {
    setenv("HOME", old_home_.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

Dataset small_session(std::size_t n, const std::vector<std::string>& channels, std::string source) {
  Dataset ds;
  ds.source = std::move(source);
  // Each time is computed from its index, not summed, so rounding errors do not build up; 200
  // samples end at 19.9 s.
  for (std::size_t i = 0; i < n; ++i) ds.time.push_back(static_cast<double>(i) * 0.1);
  for (std::size_t k = 0; k < channels.size(); ++k) {
    Channel ch;
    ch.name = channels[k];
    // Sample 3 of the second channel (k = 1) holds 3 * 2 = 6, so a test can tell channels apart by
    // value.
    for (std::size_t i = 0; i < n; ++i) ch.values.push_back(static_cast<double>(i * (k + 1)));
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

Dataset north_east_session() {
  Dataset ds = small_session(200, {"gps_lat", "gps_lng", "speed"}, "/logs/map.vbo");
  for (std::size_t i = 0; i < 200; ++i) {
    // Indices 0 and 1 follow the name order passed above, and the last latitude is 45.00199. The
    // speed channel keeps its i * 3 values.
    ds.channels[0].values[i] = 45.0 + static_cast<double>(i) * 1e-5;
    ds.channels[1].values[i] = 5.0 + static_cast<double>(i) * 1e-5;
  }
  return ds;
}

AppState started_app(std::optional<std::string> file) {
  AppState s = new_app_state(std::move(file), std::make_unique<fw::testing::ScriptedFileDialogs>());
  finish_opening(s);
  s.dialogs.about.open = false;
  return s;
}

void open_live_map(AppState& state) {
  // The session is dereferenced unchecked, so one must be loaded before this call.
  state.view.map_state = new_gps_map_state(*state.loaded.session, 42, "gps_lat", "gps_lng");
  state.view.map_state->settings.map_background = MapBackground::Aucun;
}

void finish_opening(AppState& state) {
  while (poll_session_open(state)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PlotCurve waiting_curve(const char* name) {
  PlotCurve c;
  c.channel = kAbsentChannel;
  c.absent_channel = name;
  return c;
}

void apply_channel_step(AppState& state) {
  // The exchange leaves the stored requests empty, so a second call does not apply them again.
  apply_channel_changes(channel_change_targets(state),
                        std::exchange(state.loaded.channel_changes, {}));
}

void merge_frame(AppState& state) {
  state.view.frame_copies = CopyBudget{};
  poll_merge(state.dialogs.merge, state.jobs, state.loaded, state.view.frame_copies,
             state.analysis.aliases, state.status,
             [&](MergedSession merged, std::optional<SessionPreparation> prepared,
                 const std::optional<MergedVideo>& video) {
               // A refused install returns before the video is touched, so the video follows only
               // a merge that was installed.
               if (!install_merged_session(state, std::move(merged), std::move(prepared)))
                 return false;
               if (video) follow_merged_video(state.media.video, *video);
               return true;
             });
  if (show_merge_window(state.dialogs.merge, state.jobs, state.loaded, state.prefs, state.status,
                        state.ui->file_dialogs.get())) {
    store_prefs(state);
  }
}

PlotWindow window_of_channels(const Dataset& ds, const std::vector<std::size_t>& channels,
                              std::optional<std::size_t> x) {
  std::vector<PlotCurve> curves;
  for (std::size_t c : channels) curves.push_back(new_plot_curve(c, {}, ds));
  PlotWindow w = new_plot_window(1, "w", std::move(curves), YLayoutSharedAuto{});
  // The test is for presence, not value, so channel 0 works as X.
  if (x) w.xy_x_curves.push_back(new_plot_curve(*x, {}, ds));
  return w;
}

}  // namespace vexo::testing
