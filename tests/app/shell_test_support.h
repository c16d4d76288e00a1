#pragma once
// Shell tests run in a private home folder, so preferences and layouts of the user are
// never read or written, and build small sessions in memory.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "data/dataset.h"
#include "plot_window/plot_window.h"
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

// Polls the open under way, as the frames do, until its file is read and installed (or its
// error shown): the open itself only starts the read.
void finish_opening(AppState& state);

// A plot window (id 1) with one curve per channel, in order, and an X curve on `x` when given.
PlotWindow window_of_channels(const Dataset& ds, const std::vector<std::size_t>& channels,
                              std::optional<std::size_t> x = {});

}  // namespace vexo::testing
