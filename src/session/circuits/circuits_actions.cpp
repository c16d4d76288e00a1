/*
 * Carries out what the circuits window asks for, moving data between the session, the analysis
 * settings and the circuit library. Saving gathers the gate, split lines and georeference into one
 * library entry; applying puts an entry's values back and has the laps cut again. Changes to the
 * library happen in memory first and are then written through store_library, so a failed write
 * leaves the memory changed and an error in the status line.
 */
#include "session/circuits/circuits_actions.h"

#include <fmt/format.h>

#include <string>

#include "base/unicode.h"
#include "data/circuit_library.h"
#include "i18n/i18n.h"
#include "session/circuits/neighbours.h"
#include "session/circuits/track_georeference.h"
#include "session/laps/laps.h"

namespace vexo {
namespace {

// Writes the library; a write that failed says so in the status line instead of passing
// for a save.
bool store_library(const CircuitLibrary& circuits, StatusLine& status) {
  auto saved = save_circuit_library(circuits);
  if (saved) return true;
  // The format string is picked by language at run time, hence fmt::runtime; both versions need
  // exactly one placeholder for the error.
  status.error_text =
      fmt::format(fmt::runtime(translate("Bibliothèque de circuits non enregistrée : {}",
                                         "Circuit library not saved: {}")),
                  saved.error());
  return false;
}

}  // namespace

void open_circuits_window(const LoadedSession& loaded, bool& window_open,
                          std::string& circuit_name) {
  window_open = true;
  if (unicode::trim(circuit_name).empty()) {
    circuit_name = loaded.file_meta.track_name;
  }
}

void save_current_circuit(const LoadedSession& loaded, std::string_view circuit_name,
                          AnalysisSettings& analysis, StatusLine& status) {
  const std::string name(unicode::trim(circuit_name));
  if (name.empty()) return;
  // Without a session there are no fixes either, so past the next test loaded.session is known to
  // be set and can be dereferenced.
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
  // Cleared before the write, not after, so an error set by store_library stays visible.
  status.error_text.reset();
  store_library(analysis.circuits, status);
}

void perform_circuits_requests(LoadedSession& loaded, std::string_view circuit_name,
                               AnalysisSettings& analysis, ViewState& view, StatusLine& status,
                               const CircuitsRequests& requests) {
  if (requests.delete_request) {
    auto& circuits = analysis.circuits.circuits;
    // With three circuits, index 2 erases the last one and index 3 is ignored.
    if (*requests.delete_request < circuits.size()) {
      circuits.erase(circuits.begin() + static_cast<std::ptrdiff_t>(*requests.delete_request));
      store_library(analysis.circuits, status);
    }
  }
  if (requests.save_request) save_current_circuit(loaded, circuit_name, analysis, status);
  if (requests.add_split_request && view.map_state) view.map_state->placing_split = true;
  // Comes after the save, so when both are asked in one frame the saved circuit still holds the
  // split lines.
  if (requests.clear_splits_request) loaded.sector_lines.clear();
}

void apply_circuit(LoadedSession& loaded, Comparison& compare, const ViewState& view,
                   StatusLine& status, AnalysisSettings& analysis, std::size_t index) {
  if (index >= analysis.circuits.circuits.size()) return;
  const Circuit circuit = analysis.circuits.circuits[index];
  if (circuit.finish) analysis.lap_config.gate = GateConfig{circuit.finish->a, circuit.finish->b};
  loaded.sector_lines = circuit.splits;
  if (circuit.georef && loaded.session && find_channel_exact(*loaded.session, "pos_x")) {
    analysis.track_georef = *circuit.georef;
    ChannelChanges placed =
        track_georeference_changes(loaded, status, analysis.track_georef, /*cut_laps=*/true);
    // The laps are cut on the placed track, once its channels are stored.
    if (!placed.empty()) {
      loaded.channel_changes.append(std::move(placed));
      // Cutting here would use the track before its new coordinates are stored; the
      // TrackGeoreferenced request carries the cut instead.
      return;
    }
  }
  recompute_laps(loaded, compare, view, analysis.lap_config);
}

}  // namespace vexo
