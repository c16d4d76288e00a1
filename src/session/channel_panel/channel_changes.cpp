#include "session/channel_panel/channel_changes.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "session/channel_panel/automatic_ranges.h"
#include "session/channel_panel/curve_remap.h"
#include "session/computed_channels/formula_refresh.h"
#include "session/computed_channels/virtual_channel_actions.h"
#include "session/laps/lap_selection_view.h"
#include "session/loading/session_install.h"
#include "session/shell/app_state.h"
#include "session/shell/shell_helpers.h"

namespace vexo {

namespace {

// What the requests did to the table, for the one refresh after them.
struct TableChange {
  std::set<std::size_t> edited;  // values or calibration changed in place
  bool rebuilt = false;          // a channel stored, removed or given another formula
  bool formulas_edited = false;  // a formula channel added, changed or deleted
  bool any() const { return !edited.empty() || rebuilt || formulas_edited; }
};

void apply_edit(LoadedSession& loaded, const ChannelEdit& edit, TableChange& change) {
  std::vector<Channel>& channels = loaded.session->channels;
  if (edit.channel >= channels.size()) return;
  apply_channel_edit(channels[edit.channel], edit);
  // The joined-laps view is a copy of the session's table taken when it was built; the
  // plots draw it while it exists, so it must carry the edit too or the refreshed curves
  // would show the old calibration and filter.
  if (loaded.lap_view && edit.channel < loaded.lap_view->channels.size() &&
      loaded.lap_view->channels[edit.channel].name == channels[edit.channel].name) {
    apply_channel_edit(loaded.lap_view->channels[edit.channel], edit);
  }
  change.edited.insert(edit.channel);
}

void apply_named(LoadedSession& loaded, VirtualChannelEditor& editor, ChannelRequest& request,
                 TableChange& change) {
  Dataset& ds = *loaded.session;
  if (auto* store = std::get_if<StoreComputedChannel>(&request)) {
    set_computed_channel(ds, store->name, std::move(store->values), std::move(store->time),
                         store->unit);
    if (const auto index = find_channel_exact(ds, store->name)) change.edited.insert(*index);
    change.rebuilt = true;
  } else if (const auto* remove = std::get_if<RemoveComputedChannel>(&request)) {
    const std::size_t before = ds.channels.size();
    remove_computed_channel(ds.channels, remove->name);
    if (ds.channels.size() != before) change.rebuilt = true;
  } else if (apply_formula_channel_request(editor, ds, request)) {
    change.formulas_edited = true;
    change.rebuilt = true;
  }
}

void fit_formula_windows(ViewState& view, const Dataset& shown) {
  for (PlotWindow& w : view.windows) {
    if (shows_formula_channel(w, shown)) apply_automatic_ranges(w, displayed_ranges(w, shown));
  }
}

}  // namespace

void ChannelChanges::append(ChannelChanges more) {
  std::move(more.requests.begin(), more.requests.end(), std::back_inserter(requests));
}

ChannelChangeTargets channel_change_targets(AppState& state) {
  return {state.loaded, state.compare,
          state.view,   state.jobs.formula_recompute,
          state.status, state.dialogs.virtual_channels};
}

bool apply_formula_channel_request(VirtualChannelEditor& editor, Dataset& ds,
                                   const ChannelRequest& request) {
  if (std::holds_alternative<SubmitFormulaChannel>(request)) {
    return submit_virtual_channel(editor, ds);
  }
  if (const auto* del = std::get_if<DeleteFormulaChannel>(&request)) {
    const auto index = find_channel_exact(ds, del->name);
    return index && delete_virtual_channel(editor, ds, *index);
  }
  return false;
}

bool apply_channel_changes(ChannelChangeTargets t, ChannelChanges changes) {
  if (changes.empty() || !t.loaded.session) return false;
  // Edits name channels by their place in the table the windows drew: they go before any
  // request that may move the places.
  std::stable_partition(
      changes.requests.begin(), changes.requests.end(),
      [](const ChannelRequest& r) { return std::holds_alternative<ChannelEdit>(r); });
  const std::vector<std::string> names_before = collect_channel_names(*shown_dataset(t.loaded));
  TableChange change;
  for (ChannelRequest& request : changes.requests) {
    if (const auto* edit = std::get_if<ChannelEdit>(&request)) {
      apply_edit(t.loaded, *edit, change);
    } else {
      apply_named(t.loaded, t.editor, request, change);
    }
  }
  if (!change.any()) return false;

  // Every request of the frame is in: the formulas are computed once for all of them (in the
  // frame after an edit of a formula, whose window shows the outcome at once).
  const std::vector<std::size_t> recomputed =
      recompute_formulas(t.loaded, t.formulas, t.status, change.formulas_edited);
  // The joined-laps view copies the session's channels: it is made again from them.
  const bool rebuild_view = t.loaded.lap_view && (change.rebuilt || !recomputed.empty());
  if (rebuild_view) build_lap_selection_view(t.loaded, t.compare);
  const Dataset& shown = *shown_dataset(t.loaded);
  // Curves name their channel by its place: after a removal every curve of every tab is
  // pointed back at the channel of its name.
  const bool moved = remap_all_curves(t.view, names_before, collect_channel_names(shown));
  if (rebuild_view || moved) {
    refresh_all_curve_caches(t.view, t.loaded);
  } else {
    std::set<std::size_t> refresh = std::move(change.edited);
    refresh.insert(recomputed.begin(), recomputed.end());
    refresh_channel_curves(t.loaded, t.view, refresh);
  }
  if (change.formulas_edited) fit_formula_windows(t.view, shown);
  return true;
}

}  // namespace vexo
