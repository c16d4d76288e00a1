/*
 * Recomputes the session's formula channels after their inputs changed and brings the curves that
 * show them up to date. A small session is rewritten within the call, while a large one goes to a
 * worker that reads a copy of the inputs and hands the new values back in that same copy. The
 * generation counter ties an answer to its request: each request on a session raises it, and both
 * polling and installing drop an answer whose number no longer matches. With a worker the order is
 * therefore recompute, poll in later frames, install, then refresh the curves of the installed
 * indices.
 */
#include "session/computed_channels/formula_refresh.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "analysis/formula_parse.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "session/comparison/comparison_rebuild.h"
#include "session/comparison/comparison_state.h"
#include "session/curves/curve_binding.h"
#include "session/laps/lap_selection_view.h"
#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"

namespace vexo {

namespace {

// The X curves sit in a list of their own, so a channel used only there would go on showing old
// values if `curves` alone were walked.
void refresh_listed(std::vector<PlotWindow>& windows, const std::set<std::size_t>& channels,
                    const Dataset& shown) {
  for (PlotWindow& w : windows) {
    for (PlotCurve& c : w.curves) {
      if (channels.contains(c.channel)) refresh_curve_cache(c, shown);
    }
    for (PlotCurve& c : w.xy_x_curves) {
      if (channels.contains(c.channel)) refresh_curve_cache(c, shown);
    }
  }
}

// The joined-laps view copies the session's channels when it is built, so new formula values
// reach it only by building it again (which refreshes every curve).
void refresh_channels(LoadedSession& loaded, const Comparison& compare, ViewState& view,
                      const std::set<std::size_t>& channels, bool formulas_rewritten) {
  if (formulas_rewritten && loaded.lap_view) {
    // Built before the refresh, because the curve caches are filled from the data set the plots
    // show.
    build_lap_selection_view(loaded, compare);
    refresh_all_curve_caches(view, loaded);
    return;
  }
  refresh_channel_curves(loaded, view, channels);
}

// Filled on the calling thread before the job starts, so the worker has no need to read the
// session's channels while the frame changes them.
std::shared_ptr<Dataset> pooled_copy(FormulaRecompute& rec, const Dataset& ds) {
  // A copy still held by a worker or its answer is not refilled: the lend makes a new one.
  std::shared_ptr<Dataset> copy = rec.copy.lend();
  formula_inputs_copy(ds, *copy);
  return copy;
}

// Each formula's referenced channels, or none when it does not parse.
template <typename Fn>
void for_each_parsed(const Dataset& ds, Fn&& fn) {
  for (const std::size_t f : formula_channel_indices(ds)) {
    auto parsed = parse_formula(ds, *ds.channels[f].formula);
    // The pointer leads into `parsed`, which ends with this iteration: `fn` must not keep it.
    fn(parsed.ok() ? &parsed->referenced : nullptr);
  }
}

}  // namespace

// Example: with a session time base of 1000 samples, a formula reading channels of 1000 and 5000
// samples counts 6000 for its inputs plus 5000 for the longest base, 11000 in all. A formula that
// does not parse counts the 1000 of the session's base.
std::size_t formula_input_samples(const Dataset& ds) {
  std::size_t total = 0;
  for_each_parsed(ds, [&](const std::vector<std::size_t>* referenced) {
    std::size_t base = ds.time.size();
    if (referenced) {
      for (const std::size_t r : *referenced) {
        if (r >= ds.channels.size()) continue;
        total += ds.channels[r].values.size();
        base = std::max(base, ds.channels[r].values.size());
      }
    }
    total += base;
  });
  return total;
}

void formula_inputs_copy(const Dataset& ds, Dataset& out) {
  std::vector<bool> read(ds.channels.size(), false);
  for_each_parsed(ds, [&](const std::vector<std::size_t>* referenced) {
    if (!referenced) return;
    for (const std::size_t r : *referenced) {
      if (r < read.size()) read[r] = true;
    }
  });
  out.source = ds.source;
  out.time.assign(ds.time.begin(), ds.time.end());
  out.channels.resize(ds.channels.size());
  for (std::size_t i = 0; i < ds.channels.size(); ++i) {
    const Channel& from = ds.channels[i];
    Channel& to = out.channels[i];
    if (read[i]) {
      refill_channel(from, to);
      continue;
    }
    // The copy is reused, so this slot may still hold samples and a time base from an earlier
    // request; both are cleared. The formula is kept because a formula channel that no other
    // formula reads comes through here too and still has to be computed by the worker.
    to.name = from.name;
    to.cal = from.cal;
    to.filter = from.filter;
    to.formula = from.formula;
    to.is_virtual = from.is_virtual;
    to.values = {};
    to.time.reset();
  }
}

void report_formula_refusals(StatusLine& status, const LoadedSession& loaded,
                             const std::vector<FormulaRefusal>& refusals) {
  // Without refusals the text already in the status line stays.
  if (refusals.empty() || !loaded.session) return;
  const Dataset& ds = *loaded.session;
  std::string text;
  for (const FormulaRefusal& r : refusals) {
    if (!text.empty()) text += " · ";
    const std::string name = r.channel < ds.channels.size() ? ds.channels[r.channel].name : "";
    // The pattern depends on the interface language, known only at run time, hence fmt::runtime.
    // Two refusals in English read "a: text · b: text".
    text += fmt::format(fmt::runtime(translate("{} : {}", "{}: {}")), name, r.text);
  }
  status.error_text = std::move(text);
}

void refresh_channel_curves(LoadedSession& loaded, ViewState& view,
                            const std::set<std::size_t>& channels) {
  if (channels.empty()) return;
  const Dataset* shown = shown_dataset(loaded);
  if (!shown) return;
  refresh_listed(view.windows, channels, *shown);
  for (PanelTab& tab : view.tabs) refresh_listed(tab.windows, channels, *shown);
}

std::vector<std::size_t> recompute_formulas(LoadedSession& loaded, FormulaRecompute& rec,
                                            StatusLine& status, bool inline_only) {
  if (!loaded.session) return {};
  // Raised before the test for formulas, so an answer still under way goes stale even when the
  // last formula was just deleted or this recomputation runs inline.
  ++rec.generation;
  rec.current.reset();  // stopped, and joined off the frame

  Dataset& ds = *loaded.session;
  if (formula_channel_indices(ds).empty()) return {};
  if (inline_only || formula_input_samples(ds) < kInlineFormulaSamples) {
    std::vector<FormulaRefusal> refusals;
    std::vector<std::size_t> order = recompute_virtual_channels(ds, refusals);
    report_formula_refusals(status, loaded, refusals);
    return order;
  }

  // The changed channels show their change at once; the formulas follow when the worker
  // answers.
  std::shared_ptr<Dataset> data = pooled_copy(rec, ds);
  // The job owns its copy, scratch and generation number, and captures neither `rec` nor `loaded`,
  // which may change while it runs.
  rec.current = start_job<FormulaRecomputeResult>(
      [data = std::move(data), scratch = rec.scratch.lend(), generation = rec.generation](
          std::stop_token token) mutable -> Result<FormulaRecomputeResult> {
        FormulaRecomputeResult out;
        out.generation = generation;
        out.order = recompute_virtual_channels(*data, out.refusals, token, scratch.get());
        // A stop may have cut the computation short, so the run ends as an error, which the poll
        // drops without a message.
        if (token.stop_requested()) return Err(std::string("stopped"));
        out.data = std::move(data);
        return out;
      });
  return {};
}

void recompute_formulas_and_refresh(LoadedSession& loaded, const Comparison& compare,
                                    ViewState& view, FormulaRecompute& rec, StatusLine& status,
                                    std::vector<std::size_t> changed) {
  if (!loaded.session) return;
  const std::vector<std::size_t> order = recompute_formulas(loaded, rec, status);
  // When a worker took the formulas, `order` is empty and only `changed` is refreshed here; the
  // formulas' curves wait for the install. The set drops an index present in both lists.
  std::set<std::size_t> refresh(changed.begin(), changed.end());
  refresh.insert(order.begin(), order.end());
  refresh_channels(loaded, compare, view, refresh, !order.empty());
}

std::optional<FormulaRecomputeResult> poll_formula_recompute(FormulaRecompute& rec) {
  if (!rec.current) return std::nullopt;
  auto received = rec.current->try_receive();
  if (!received.value && !received.closed) return std::nullopt;
  // Emptied before the answer is judged, so a failed or stale one is not polled again next frame.
  rec.current.reset();
  if (!received.value || !received.value->ok()) return std::nullopt;
  FormulaRecomputeResult& result = received.value->value();
  if (result.generation != rec.generation || !result.data) return std::nullopt;  // stale
  return std::move(result);
}

std::set<std::size_t> install_formula_values(LoadedSession& loaded, const FormulaRecompute& rec,
                                             StatusLine& status, FormulaRecomputeResult& result) {
  std::set<std::size_t> installed;
  // A recomputation asked for since the answer was collected makes it stale.
  if (!loaded.session || result.generation != rec.generation || !result.data) return installed;
  // The table may have changed since the copy was made without a new recomputation being
  // asked for: a channel is installed only where the same formula channel still stands.
  Dataset& ds = *loaded.session;
  for (const std::size_t i : result.order) {
    if (i >= ds.channels.size() || i >= result.data->channels.size()) continue;
    Channel& to = ds.channels[i];
    Channel& from = result.data->channels[i];
    // Example: if channel 2 was deleted meanwhile, slot 5 now holds the former channel 6, whose
    // name differs from the copy's, and its values are left alone.
    if (to.name != from.name || to.formula != from.formula) continue;
    // Swapped, not copied: the session's old samples end up in `result`, so installing the same
    // answer twice would bring them back.
    to.values.swap(from.values);
    to.time.swap(from.time);
    installed.insert(i);
  }
  // New values under the same names and lengths: what the map and the miniature keep must
  // see them.
  if (!installed.empty()) ++ds.data_version;
  report_formula_refusals(status, loaded, result.refusals);
  return installed;
}

}  // namespace vexo
