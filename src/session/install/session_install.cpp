#include "session/install/session_install.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "analysis/fusion_setup.h"
#include "base/platform.h"
#include "base/release_off_frame.h"
#include "data/circuit_library.h"
#include "data/file_meta.h"
#include "data/logger_open.h"
#include "data/position_source.h"
#include "data/v3d_reader.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "session/channel_panel/channel_changes.h"
#include "session/circuits/circuits_actions.h"
#include "session/circuits/neighbours.h"
#include "session/circuits/track_georeference.h"
#include "session/computed_channels/formula_refresh.h"
#include "session/curves/curve_binding.h"
#include "session/install/session_guard.h"
#include "session/install/session_lifecycle.h"
#include "session/laps/laps.h"
#include "session/layout/layout_apply.h"
#include "session/layout/layout_autosave.h"
#include "session/layout/layout_file.h"
#include "session/layout/layout_session_file.h"
#include "session/layout/map_key_store.h"
#include "session/loading/session_changes.h"
#include "session/loading/session_preparation.h"
#include "session/prefs/stored_prefs.h"
#include "session/shell/channel_change_targets.h"

namespace vexo {

namespace {

// What the session's finish line is after the recognition: the file's own (which a circuit
// does not replace), the circuit's, or none at all.
enum class FinishTaken { Applied, FileKept, None };

// The recognition message says what was applied: a circuit without a finish line leaves the
// gate as it was, and one without splits leaves no sector lines.
const char* recognition_text(FinishTaken finish, bool splits) {
  switch (finish) {
    case FinishTaken::Applied:
      return splits ? translate("Circuit reconnu : {} (ligne d'arrivée et splits appliqués).",
                                "Circuit recognised: {} (finish line and splits applied).")
                    : translate("Circuit reconnu : {} (ligne d'arrivée appliquée, aucun split).",
                                "Circuit recognised: {} (finish line applied, no splits).");
    case FinishTaken::FileKept:
      return splits ? translate(
                          "Circuit reconnu : {} (splits appliqués, ligne d'arrivée du fichier "
                          "conservée).",
                          "Circuit recognised: {} (splits applied, the file's finish line kept).")
                    : translate(
                          "Circuit reconnu : {} (aucun split, ligne d'arrivée du fichier "
                          "conservée).",
                          "Circuit recognised: {} (no splits, the file's finish line kept).");
    case FinishTaken::None:
      break;
  }
  return splits ? translate("Circuit reconnu : {} (splits appliqués, aucune ligne d'arrivée).",
                            "Circuit recognised: {} (splits applied, no finish line).")
                : translate("Circuit reconnu : {} (ni ligne d'arrivée ni splits).",
                            "Circuit recognised: {} (no finish line and no splits).");
}

// `file_gate`: the file brings a finish line of its own, which the circuit's does not replace.
void recognise_circuit(LoadedSession& loaded, Comparison& compare, const ViewState& view,
                       StatusLine& status, AnalysisSettings& analysis, bool file_gate) {
  if (!loaded.session) return;
  const auto fixes = position_fixes(*loaded.session);
  if (!fixes) return;
  const auto index = circuit_containing(analysis.circuits, fixes->mean_lat, fixes->mean_lon);
  if (!index) return;
  const Circuit& circuit = analysis.circuits.circuits[*index];
  const std::string name = circuit.name;
  const FinishTaken finish = file_gate        ? FinishTaken::FileKept
                             : circuit.finish ? FinishTaken::Applied
                                              : FinishTaken::None;
  const bool splits = !circuit.splits.empty();
  apply_circuit(loaded, compare, view, status, analysis, *index);
  std::string text = fmt::format(fmt::runtime(recognition_text(finish, splits)), name);
  // The import's warnings stay in front of the recognition, with their warning mark: the
  // message alone would hide that rows of the file were skipped.
  if (status.status_note && status.status_note->warning && !status.status_note->text.empty()) {
    status.status_note->text += " · " + text;
  } else {
    status.status_note = StatusNote{std::move(text), false};
  }
}

// The install makes the channel changes it asked for (the laps' joined view, a circuit's
// georeference) at once: the session it leaves is whole, before any window draws it, and the
// saved mark sees the channels the install made.
void apply_install_changes(AppState& state) {
  apply_channel_changes(channel_change_targets(state),
                        std::exchange(state.loaded.channel_changes, {}));
}

void install_steps(AppState& state, SessionFile file) {
  Dataset& dataset = file.dataset;
  std::optional<V3dHeaderExtras>& extras = file.extras;
  // 1–2: cursor and the import's remarks.
  const double cursor_time = dataset.time.empty() ? 0.0 : dataset.time.front();
  std::optional<StatusNote> import_note;
  if (!dataset.notes.empty()) {
    std::string joined;
    for (const std::string& note : dataset.notes) {
      if (!joined.empty()) joined += " · ";
      joined += note;
    }
    import_note = StatusNote{std::move(joined), true};
  }
  // 3: the producing tool.
  FileMeta file_meta;
  {
    std::error_code ec;
    const std::filesystem::path source(dataset.source);
    if (std::filesystem::exists(source, ec) && !ec) file_meta = detect_file_meta(source);
  }
  // 4–8: the session and everything derived from the previous one are replaced whole; one
  // empty tab; the comparison keeps only the user's choices.
  if (!file.prepared) file.prepared = prepare_session(dataset, state.analysis.aliases);
  LoadedSession loaded = kept_across_sessions(state.loaded, SessionChange::Install);
  ++loaded.serial;
  loaded.session = std::move(dataset);
  loaded.cursor_time = cursor_time;
  loaded.file_meta = std::move(file_meta);
  state.loaded = std::move(loaded);
  state.view = kept_across_sessions(state.view, SessionChange::Install);
  state.status = StatusLine{.status_note = std::move(import_note)};
  state.jobs = SessionJobs{};
  state.compare = kept_across_sessions(state.compare, SessionChange::Install);
  // 9: lap settings.
  state.analysis.lap_config = kept_across_sessions(state.analysis.lap_config);
  // 10–13: aliases and derived channels, made with the preparation (aliases edited since
  // make them again), then the fusion settings.
  SessionPreparation& prepared = *file.prepared;
  if (prepared.aliases != state.analysis.aliases) {
    undo_session_preparation(*state.loaded.session, prepared);
    prepared = derive_session_channels(*state.loaded.session, state.analysis.aliases);
  }
  state.loaded.alias_channels = std::move(prepared.alias_channels);
  state.analysis.fusion = find_imu_channels(*state.loaded.session);
  // 14: the user's saved layout. Its video and the ranges the windows were shown at belong to
  // the file it was saved with; another file opens without them.
  std::optional<LayoutConfig> layout = read_layout_file(layout_file_path());
  const bool same_file =
      file.continues_session || (layout && layout_belongs_to(*layout, *state.loaded.session));
  if (!same_file) {
    state.media = AttachedMedia{.disjoint = std::move(state.media.disjoint)};
    state.view.forget_plot_views = true;
    if (layout) layout->video.reset();
  }
  if (layout) {
    apply_layout(state, *layout, ApplyLayoutOptions{.keep_session_channel_settings = true});
  }
  // 15: a V3D file's own lap settings and aliases win over the layout's.
  if (extras) {
    if (extras->laps) {
      state.analysis.lap_config.gate = extras->laps->gate;
      state.analysis.lap_config.manual = extras->laps->manual;
      state.analysis.lap_config.trigger = extras->laps->trigger;
      state.analysis.lap_config.min_lap_s = extras->laps->min_lap_s;
      if (extras->laps->lap0) state.analysis.lap_config.lap0 = extras->laps->lap0;
    }
    if (!extras->aliases.empty()) {
      state.analysis.aliases = std::move(extras->aliases);
      // The alias channels move to the end of the table: the layout's windows follow their
      // channels by name.
      with_curves_rebound(state.loaded, state.view,
                          [&] { apply_channel_aliases(state.loaded, state.analysis.aliases); });
    }
  }
  // The formulas, from the file or the layout, get their values once the layout and the
  // file's own aliases are in, whether or not a layout was applied: a session file carries
  // formula channels without values.
  recompute_formulas_and_refresh(state.loaded, state.compare, state.view,
                                 state.jobs.formula_recompute, state.status);
  // 16–18.
  recompute_laps(state.loaded, state.compare, state.view, state.analysis.lap_config);
  const bool file_gate = extras && extras->laps && extras->laps->gate;
  recognise_circuit(state.loaded, state.compare, state.view, state.status, state.analysis,
                    file_gate);
  apply_install_changes(state);
  // A file saved with its own gate opens to the laps it was saved with: a library circuit
  // around the track still brings its splits, not its finish line.
  if (file_gate && state.analysis.lap_config.gate != extras->laps->gate) {
    state.analysis.lap_config.gate = extras->laps->gate;
    recompute_laps(state.loaded, state.compare, state.view, state.analysis.lap_config);
    apply_install_changes(state);
  }
  mark_session_saved(state.loaded, state.analysis.lap_config);
}

}  // namespace

bool install_session(AppState& state, Dataset dataset, std::optional<V3dHeaderExtras> extras) {
  return install_session_file(state, SessionFile{std::move(dataset), std::move(extras)});
}

bool install_session_file(AppState& state, SessionFile file) {
  LoadedSession replaced;
  const InstallRecords records{state.loaded,   state.compare, state.jobs,
                               state.analysis, state.status,  state.view};
  if (!install_or_restore(
          records, [&] { install_steps(state, std::move(file)); }, &replaced))
    return false;
  run_guarded(state.status, [&] { release_off_frame(std::move(replaced)); });
  return true;
}

namespace {

// No frame saves the layout without a session, and the next install reads the automatic file:
// it is written here, as the close leaves the layout, while the session is still there for
// the capture to name the windows' channels.
void save_layout_as_closed(AppState& state) {
  if (!state.loaded.session) return;
  const double now_s = state.view.layout_save.last_attempt_s.value_or(0.0);
  autosave_layout_at(state, state.view.layout_save, state.view.last_layout_bytes, state.status,
                     AutosavePlaces{layout_file_path(), map_key_folder()},
                     AutosaveFrame{.now_s = now_s, .closing = true});
}

}  // namespace

void close_session(AppState& state, bool reset_layout) {
  // First: a merge under way reads the merge window's list until its job is dropped.
  state.jobs = SessionJobs{};
  // The video and, with the reset, the windows go before the layout is saved: neither comes
  // back with the next file.
  state.media = AttachedMedia{};
  if (reset_layout) {
    state.view = kept_across_sessions(state.view, SessionChange::Close);
  } else {
    state.view.decimation_share.clear();
  }
  state.status = StatusLine{};
  save_layout_as_closed(state);
  LoadedSession loaded = kept_across_sessions(state.loaded, SessionChange::Close);
  ++loaded.serial;
  state.loaded = std::move(loaded);
  state.compare = kept_across_sessions(state.compare, SessionChange::Close);
  state.dialogs.merge = MergeDialogState{};
  // A search typed for one file means nothing for the next.
  state.channel_list.channel_search.clear();
  state.prefs.user.last_file.reset();
  store_prefs(state.prefs, state.analysis.lap_config);
  refresh_all_curve_caches(state.view, state.loaded);
}

}  // namespace vexo
