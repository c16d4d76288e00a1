#include "session/circuits/circuits_actions.h"

#include <fmt/format.h>

#include <string>

#include "base/unicode.h"
#include "data/circuit_library.h"
#include "i18n/i18n.h"
#include "session/circuits/neighbours.h"
#include "session/loading/session_install.h"

namespace vexo {
namespace {

// Writes the library; a write that failed says so in the status line instead of passing
// for a save.
bool store_library(const CircuitLibrary& circuits, StatusLine& status) {
  auto saved = save_circuit_library(circuits);
  if (saved) return true;
  status.error_text =
      fmt::format(fmt::runtime(translate("Bibliothèque de circuits non enregistrée : {}",
                                         "Circuit library not saved: {}")),
                  saved.error());
  return false;
}

}  // namespace

void open_circuits_window(const LoadedSession& loaded, DialogStates& dialogs) {
  dialogs.circuits_window_open = true;
  if (unicode::trim(dialogs.circuit_name).empty()) {
    dialogs.circuit_name = loaded.file_meta.track_name;
  }
}

void save_current_circuit(const LoadedSession& loaded, const DialogStates& dialogs,
                          AnalysisSettings& analysis, StatusLine& status) {
  const std::string name(unicode::trim(dialogs.circuit_name));
  if (name.empty()) return;
  const auto fixes = loaded.session ? position_fixes(*loaded.session) : std::optional<FixSummary>{};
  if (!fixes) {
    status.error_text = translate("Pas de trace GPS : recalez d'abord la position sur la carte.",
                                  "No GPS track: georeference the position on the map first.");
    return;
  }
  Circuit circuit;
  circuit.name = name;
  circuit.bbox = circuit_zone(*fixes);
  if (const auto& gate = analysis.lap_config.gate) circuit.finish = Seg{gate->a, gate->b};
  circuit.splits = loaded.sector_lines;
  if (find_channel_exact(*loaded.session, "pos_x")) {
    circuit.georef = analysis.track_georef;
  }
  upsert_circuit(analysis.circuits, std::move(circuit));
  status.error_text.reset();
  store_library(analysis.circuits, status);
}

void perform_circuits_requests(AppState& state, const CircuitsRequests& requests) {
  if (requests.apply_request)
    apply_circuit(state.loaded, state.compare, state.view, state.jobs.formula_recompute,
                  state.status, state.analysis, *requests.apply_request);
  if (requests.delete_request) {
    auto& circuits = state.analysis.circuits.circuits;
    if (*requests.delete_request < circuits.size()) {
      circuits.erase(circuits.begin() + static_cast<std::ptrdiff_t>(*requests.delete_request));
      store_library(state.analysis.circuits, state.status);
    }
  }
  if (requests.save_request) {
    save_current_circuit(state.loaded, state.dialogs, state.analysis, state.status);
  }
  if (requests.add_split_request && state.view.map_state) {
    state.view.map_state->placing_split = true;
  }
  if (requests.clear_splits_request) state.loaded.sector_lines.clear();
}

}  // namespace vexo
