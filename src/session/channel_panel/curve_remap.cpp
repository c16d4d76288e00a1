/*
 * Keeps plot curves on their channels when the channel table changes, by matching the old and new
 * name lists. remap_all_curves turns the lists into a table of moved positions and applies it to
 * each window, X curves before the curves drawn against them. Curves waiting for an absent channel
 * pass through that step untouched and are bound by name afterwards.
 */
#include "session/channel_panel/curve_remap.h"

#include <string_view>
#include <unordered_map>

#include "session/view/view_state.h"

namespace vexo {

std::vector<std::optional<std::size_t>> channel_positions_by_name(
    const std::vector<std::string>& old_names, const std::vector<std::string>& new_names) {
  std::unordered_map<std::string, std::vector<std::size_t>> by_name;
  for (std::size_t i = 0; i < new_names.size(); ++i) by_name[new_names[i]].push_back(i);
  std::unordered_map<std::string, std::size_t> seen;
  std::vector<std::optional<std::size_t>> out(old_names.size());
  for (std::size_t i = 0; i < old_names.size(); ++i) {
    // The rank counts earlier channels of the same name: old names a, b, a against new names a, a
    // give 0, none, 1.
    const std::size_t rank = seen[old_names[i]]++;
    const auto found = by_name.find(old_names[i]);
    if (found != by_name.end() && rank < found->second.size()) out[i] = found->second[rank];
  }
  return out;
}

void erase_curves_if(PlotWindow& window, const std::function<bool(const PlotCurve&)>& drop) {
  std::vector<std::optional<std::size_t>> kept_at(window.curves.size());
  std::vector<PlotCurve> kept;
  kept.reserve(window.curves.size());
  for (std::size_t i = 0; i < window.curves.size(); ++i) {
    if (drop(window.curves[i])) continue;
    // Dropping the middle one of three curves gives 0, none, 1: a selection on 2 moves to 1, and a
    // selection on the dropped curve is cleared.
    kept_at[i] = kept.size();
    kept.push_back(std::move(window.curves[i]));
  }
  window.curves = std::move(kept);
  const auto follow = [&](std::optional<std::size_t>& index) {
    if (index) index = *index < kept_at.size() ? kept_at[*index] : std::nullopt;
  };
  follow(window.selected_curve);
  follow(window.single_curve);
}

void remap_window_curves(PlotWindow& window, const std::vector<std::optional<std::size_t>>& moved) {
  // A curve waiting for an absent channel has no position to follow: it keeps waiting.
  const auto target = [&](const PlotCurve& c) -> std::optional<std::size_t> {
    // Returning a value rather than none is what keeps the waiting curve from being erased below.
    if (c.absent_channel) return kAbsentChannel;
    return c.channel < moved.size() ? moved[c.channel] : std::nullopt;
  };
  // The X curves first: a curve drawn against a vanished X curve goes with it.
  std::vector<std::optional<unsigned>> x_kept_at(window.xy_x_curves.size());
  std::vector<PlotCurve> x_kept;
  for (std::size_t i = 0; i < window.xy_x_curves.size(); ++i) {
    PlotCurve& c = window.xy_x_curves[i];
    const auto to = target(c);
    if (!to) continue;
    c.channel = *to;
    // Records where each surviving X curve lands, so that x_axis can be renumbered once the
    // vanished ones are gone.
    x_kept_at[i] = static_cast<unsigned>(x_kept.size());
    x_kept.push_back(std::move(c));
  }
  window.xy_x_curves = std::move(x_kept);
  erase_curves_if(window, [&](const PlotCurve& c) {
    if (!target(c)) return true;
    // An x_axis outside the X curve list counts as no link to a vanished curve; it neither drops
    // the curve nor gets renumbered.
    return c.x_axis < x_kept_at.size() && !x_kept_at[c.x_axis];
  });
  for (PlotCurve& c : window.curves) {
    // Both dereferences hold a value, because the erase above removed the curves for which either
    // would be empty.
    c.channel = *target(c);
    if (c.x_axis < x_kept_at.size()) c.x_axis = *x_kept_at[c.x_axis];
  }
}

bool remap_all_curves(ViewState& view, const std::vector<std::string>& old_names,
                      const std::vector<std::string>& new_names) {
  if (old_names == new_names) return false;
  const auto moved = channel_positions_by_name(old_names, new_names);
  // A channel made under the name an absent curve waits for (a computed channel, a merged
  // file) gives the curve its data back.
  std::unordered_map<std::string_view, std::size_t> by_name;
  // Walking backwards lets the lowest position overwrite later ones, so a duplicated name resolves
  // to its first channel.
  for (std::size_t i = new_names.size(); i-- > 0;) by_name[new_names[i]] = i;
  const auto take_back = [&](std::vector<PlotCurve>& curves) {
    for (PlotCurve& c : curves) {
      if (!c.absent_channel) continue;
      const auto found = by_name.find(*c.absent_channel);
      if (found == by_name.end()) continue;
      c.channel = found->second;
      c.absent_channel.reset();
    }
  };
  const auto apply = [&](PlotWindow& w) {
    // Remapping must come before taking back: a curve just bound holds a new position, which the
    // table of old positions would move a second time.
    remap_window_curves(w, moved);
    take_back(w.curves);
    take_back(w.xy_x_curves);
  };
  for (PlotWindow& w : view.windows) apply(w);
  for (PanelTab& tab : view.tabs) {
    for (PlotWindow& w : tab.windows) apply(w);
  }
  return true;
}

}  // namespace vexo
