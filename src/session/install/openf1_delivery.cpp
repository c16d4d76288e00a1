#include "session/install/openf1_delivery.h"

#include <optional>
#include <utility>

#include "data/circuit_library.h"
#include "session/circuits/circuits_actions.h"
#include "session/comparison/compared_files.h"
#include "session/install/session_guard.h"
#include "session/install/session_install.h"
#include "session/laps/laps.h"

namespace vexo {

namespace {

// The car as a compared file, shown with the session's channel setup; none when it could not
// be copied (the error is in the status line).
std::optional<ComparedFile> compared_car(DriverLoad car, const Dataset& session,
                                         StatusLine& status) {
  std::optional<ComparedFile> file;
  if (!run_guarded(status, [&] {
        adopt_session_channel_setup(car.dataset, &session);
        file = ComparedFile{.dataset = std::move(car.dataset),
                            .display_name = std::move(car.label),
                            .laps = std::move(car.laps),
                            .meta = std::move(car.details),
                            .keep_laps = true};
      })) {
    return std::nullopt;
  }
  return file;
}

}  // namespace

bool deliver_openf1_car(AppState& state, DriverLoad car) {
  if (state.loaded.session) {
    std::optional<ComparedFile> file =
        compared_car(std::move(car), *state.loaded.session, state.status);
    if (!file) return false;
    state.compare.compared_files.push_back(std::move(*file));
    state.compare.compare_mode = true;
    recompute_laps(state.loaded, state.compare, state.view, state.analysis.lap_config);
    return true;
  }
  // With no session open, the car becomes it.
  if (!install_session(state, std::move(car.dataset), std::nullopt)) return false;
  // The service's own laps stand: later lap recomputations keep them.
  state.loaded.session_laps = std::move(car.laps);
  state.loaded.session_laps_given = true;
  state.loaded.file_meta = std::move(car.details);
  // Applying the circuit recomputes the laps and places the track by its georeference.
  if (const auto circuit =
          find_circuit_by_name(state.analysis.circuits, state.loaded.file_meta.track_name)) {
    apply_circuit(state.loaded, state.compare, state.view, state.status, state.analysis, *circuit);
  } else {
    recompute_laps(state.loaded, state.compare, state.view, state.analysis.lap_config);
  }
  state.compare.compare_mode = true;
  return true;
}

}  // namespace vexo
