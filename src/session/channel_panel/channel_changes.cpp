#include "session/channel_panel/channel_changes.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/channel_panel/automatic_ranges.h"
#include "session/channel_panel/channel_settings_apply.h"
#include "session/channel_panel/curve_remap.h"
#include "session/channels/channel_removal.h"
#include "session/circuits/track_georeference.h"
#include "session/computed_channels/formula_refresh.h"
#include "session/computed_channels/virtual_channel_actions.h"
#include "session/curves/curve_binding.h"
#include "session/dialogs/held_curves.h"
#include "session/laps/lap_selection_view.h"
#include "session/laps/laps.h"
#include "session/loading/session_changes.h"
#include "session/loading/session_preparation.h"
#include "session/rtk/rtk_channel_store.h"

namespace vexo {

namespace {

// What the requests did, for the one refresh after them.
struct TableChange {
  std::set<std::size_t> edited;     // values or calibration changed in place
  std::set<std::size_t> installed;  // a worker's formula values put in place
  bool rebuilt = false;             // a channel stored, removed or given another formula
  bool formulas_edited = false;     // a formula channel added, changed or deleted
  bool lap_view = false;            // the laps or their choice changed
  bool frame_windows = false;
  bool georeferenced = false;
  bool fit_windows = false;  // the fused channels were replaced
  bool cut_laps = false;     // after the georeference
  bool aliases = false;      // the alias channels were made again
  bool cut_laps_for_aliases = false;
  std::vector<std::string_view> automatic;  // automatic channels stored or removed
  std::vector<std::string> drop_waiting;    // names whose waiting curves may go
  bool drop_waiting_due = false;            // one of those names was taken out
  bool table() const { return !edited.empty() || rebuilt || formulas_edited; }
  bool any() const { return table() || !installed.empty() || lap_view || georeferenced; }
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

void apply_named(ChannelChangeTargets& t, ChannelRequest& request, TableChange& change) {
  Dataset& ds = *t.loaded.session;
  if (auto* store = std::get_if<StoreComputedChannel>(&request)) {
    set_computed_channel(ds, store->name, std::move(store->values), std::move(store->time),
                         store->unit);
    if (const auto index = find_channel_exact(ds, store->name)) change.edited.insert(*index);
    if (store->automatic) change.automatic.push_back(store->name);
    change.rebuilt = true;
  } else if (const auto* remove = std::get_if<RemoveComputedChannel>(&request)) {
    const std::size_t before = ds.channels.size();
    remove_computed_channel(ds.channels, remove->name);
    const bool removed = ds.channels.size() != before;
    if (remove->drop_waiting_curves) {
      change.drop_waiting.push_back(remove->name);
      change.drop_waiting_due = change.drop_waiting_due || removed;
    }
    if (!removed) return;
    change.rebuilt = true;
    if (remove->automatic) change.automatic.push_back(remove->name);
  } else if (const auto* lap = std::get_if<LapViewChanged>(&request)) {
    change.lap_view = true;
    change.frame_windows = change.frame_windows || lap->frame_windows;
  } else if (const auto* geo = std::get_if<TrackGeoreferenced>(&request)) {
    change.georeferenced = true;
    change.cut_laps = change.cut_laps || geo->cut_laps;
  } else if (auto* values = std::get_if<InstallFormulaValues>(&request)) {
    change.installed.merge(install_formula_values(t.loaded, t.formulas, t.status, values->result));
  } else if (const auto* aliases = std::get_if<AliasesChanged>(&request)) {
    apply_channel_aliases(t.loaded, aliases->aliases);
    change.aliases = true;
    change.cut_laps_for_aliases = change.cut_laps_for_aliases || aliases->cut_laps;
    change.rebuilt = true;
  } else if (const auto* settings = std::get_if<ApplyChannelSettings>(&request)) {
    apply_channel_settings(ds, *settings);
    change.rebuilt = true;
  } else if (auto* fused = std::get_if<InstallFusedChannels>(&request)) {
    append_channels(ds, std::move(fused->channels));
    // The corrected positions outlive a fusion run, which may have read them.
    if (t.loaded.rtk_channels) store_rtk_channels(ds, *t.loaded.rtk_channels);
    change.rebuilt = true;
    change.fit_windows = true;
  } else if (auto* rtk = std::get_if<InstallRtkChannels>(&request)) {
    store_rtk_channels(ds, rtk->channels);
    // A later run rewrites the channels in place: the curves that show them are refreshed.
    for (const rtk::CorrectedChannel& c : rtk->channels) {
      if (const auto index = find_channel_exact(ds, c.name)) change.edited.insert(*index);
    }
    t.loaded.rtk_channels = std::move(rtk->channels);
    change.rebuilt = true;
  } else if (apply_formula_channel_request(t.editor, ds, request)) {
    change.formulas_edited = true;
    change.rebuilt = true;
  }
}

// Curves kept waiting for a channel that was taken out on purpose would come back on the
// next channel of that name; they go with it.
void drop_waiting_curves(ViewState& view, const std::vector<std::string>& names) {
  const auto drop = [&](PlotWindow& w) {
    erase_curves_if(w, [&](const PlotCurve& c) {
      return c.absent_channel &&
             std::find(names.begin(), names.end(), *c.absent_channel) != names.end();
    });
  };
  for (PlotWindow& w : view.windows) drop(w);
  for (PanelTab& tab : view.tabs) {
    for (PlotWindow& w : tab.windows) drop(w);
  }
}

// The names every curve of every tab showed before the requests, for binding them again by
// name after an alias edit: the live windows' and each tab's record (empty for the active one).
struct TabCurveNames {
  std::vector<WindowChannelNames> live;
  std::vector<std::vector<WindowChannelNames>> parked;
};

TabCurveNames collect_tab_curve_names(const ViewState& view, const Dataset& before) {
  TabCurveNames names{collect_window_channel_names(view.windows, before), {}};
  for (const PanelTab& tab : view.tabs)
    names.parked.push_back(collect_window_channel_names(tab.windows, before));
  return names;
}

// Rebinds the windows of tab `tab` (the live ones for the active tab), holding the curves
// that lose their channel and putting back those held whose channel exists again.
void rebind_tab(const Dataset& after, std::vector<PlotWindow>& windows, std::size_t tab,
                std::span<const WindowChannelNames> names, std::vector<HeldCurve>& held) {
  hold_vanishing_curves(after, tab, windows, names, held);
  rebind_window_curves(after, windows, names);
  restore_held_curves(after, tab, windows, held);
}

void rebind_after_aliases(const Dataset& after, ViewState& view, const TabCurveNames& names,
                          AliasGlossaryState& own) {
  // Only curves of the session on screen are held; another session's never come back.
  const HeldSessionMark mark = held_session_mark(after);
  if (mark != own.held_session) {
    own.held_curves.clear();
    own.held_session = mark;
  }
  rebind_tab(after, view.windows, view.active_tab, names.live, own.held_curves);
  for (std::size_t i = 0; i < view.tabs.size() && i < names.parked.size(); ++i) {
    // The active tab's record is empty while its windows are the live ones.
    if (i == view.active_tab) {
      rebind_window_curves(after, view.tabs[i].windows, names.parked[i]);
    } else {
      rebind_tab(after, view.tabs[i].windows, i, names.parked[i], own.held_curves);
    }
  }
}

void fit_active_windows(ViewState& view, const Dataset& shown, bool only_formula_windows) {
  for (PlotWindow& w : view.windows) {
    if (!only_formula_windows || shows_formula_channel(w, shown)) {
      apply_automatic_ranges(w, displayed_ranges(w, shown));
    }
  }
}

}  // namespace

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
  const Dataset& before = *shown_dataset(t.loaded);
  const std::vector<std::string> names_before = collect_channel_names(before);
  const bool aliases_asked = std::any_of(
      changes.requests.begin(), changes.requests.end(),
      [](const ChannelRequest& r) { return std::holds_alternative<AliasesChanged>(r); });
  const TabCurveNames curve_names =
      aliases_asked ? collect_tab_curve_names(t.view, before) : TabCurveNames{};
  TableChange change;
  for (ChannelRequest& request : changes.requests) {
    if (const auto* edit = std::get_if<ChannelEdit>(&request)) {
      apply_edit(t.loaded, *edit, change);
    } else {
      apply_named(t, request, change);
    }
  }
  if (!change.any()) return false;

  // Every request of the frame is in: the formulas are computed once for all of them (in the
  // frame after an edit of a formula, whose window shows the outcome at once).
  const std::vector<std::size_t> recomputed =
      change.table() ? recompute_formulas(t.loaded, t.formulas, t.status, change.formulas_edited)
                     : std::vector<std::size_t>{};
  // The map and the laps read the georeferenced positions only once they are stored.
  if (change.georeferenced) {
    follow_track_georeference(t.loaded, t.compare, t.view, t.lap_config, change.cut_laps);
    change.lap_view = change.lap_view || change.cut_laps;
  }
  // The gate and the split lines may read an alias channel.
  if (change.cut_laps_for_aliases) {
    cut_laps(t.loaded, t.compare, t.view, t.lap_config);
    change.lap_view = true;
  }
  // The joined-laps view copies the session's channels: it is made again from them.
  const bool rebuild_view =
      change.lap_view ||
      (t.loaded.lap_view && (change.rebuilt || !recomputed.empty() || !change.installed.empty()));
  if (rebuild_view) build_lap_selection_view(t.loaded, t.compare);
  const Dataset& shown = *shown_dataset(t.loaded);
  // Curves name their channel by its place: after a removal every curve of every tab is
  // pointed back at the channel of its name.
  // After an alias edit they are bound by the names they showed, and those that lost their
  // channel are held for the alias window.
  bool moved = true;
  if (change.aliases) {
    rebind_after_aliases(shown, t.view, curve_names, t.alias_window);
  } else {
    moved = remap_all_curves(t.view, names_before, collect_channel_names(shown));
  }
  if (change.drop_waiting_due) drop_waiting_curves(t.view, change.drop_waiting);
  if (rebuild_view || moved) {
    refresh_all_curve_caches(t.view, t.loaded);
  } else {
    std::set<std::size_t> refresh = std::move(change.edited);
    refresh.insert(recomputed.begin(), recomputed.end());
    refresh.merge(change.installed);
    refresh_channel_curves(t.loaded, t.view, refresh);
  }
  if (change.fit_windows || change.formulas_edited) {
    fit_active_windows(t.view, shown, !change.fit_windows);
  }
  if (change.frame_windows) frame_time_windows_on_shown_data(t.loaded, t.view);
  if (!change.automatic.empty()) {
    mark_automatic_channels_saved(t.loaded, t.lap_config, change.automatic);
  }
  return true;
}

}  // namespace vexo
