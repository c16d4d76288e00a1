#pragma once
// Shell tests run in a private home folder, so preferences and layouts of the user are
// never read or written, and build small sessions in memory.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"
#include "session/shell/app_state.h"
#include "testing/temp_dir.h"

namespace vexo::testing {

// A fresh folder set as HOME (USERPROFILE unset) for the life of the object.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_{"vexo_home"};
  std::string old_home_;
  bool had_home_ = false;
};

// A session of `n` samples at 10 Hz with the given channels (values i * (k + 1)).
Dataset small_session(std::size_t n, const std::vector<std::string>& channels,
                      std::string source = "memory");

// A session of 200 samples at 10 Hz driving north-east from 45° N 5° E ("gps_lat",
// "gps_lng", then "speed"), read from "/logs/map.vbo".
Dataset north_east_session();

// The program as it starts with scripted dialogs and `file` on its command line (read and
// installed before it returns), the About window closed.
AppState started_app(std::optional<std::string> file = std::nullopt);

// The live map over the loaded session, with no background so that no tile is ever asked for.
void open_live_map(AppState& state);

// Polls the open under way, as the frames do, until its file is read and installed (or its
// error shown): the open itself only starts the read.
void finish_opening(AppState& state);

// A curve waiting for a channel of that name, as a layout leaves it on a file without one.
PlotCurve waiting_curve(const char* name);

// The frame's channel step on the requests the state holds, as the frame makes them once its
// windows have drawn.
void apply_channel_step(AppState& state);

// The frame's merge: its job polled (a finished merge installed), then its window, with the
// frame's copy budget reset first as the frame does.
void merge_frame(AppState& state);

// A plot window (id 1) with one curve per channel, in order, and an X curve on `x` when given.
PlotWindow window_of_channels(const Dataset& ds, const std::vector<std::size_t>& channels,
                              std::optional<std::size_t> x = {});

}  // namespace vexo::testing
