/*
 * Parks plot curves whose channel left the table and puts them back once a channel of that name
 * exists again. Holding checks the recorded names against the changed table and moves each curve
 * it takes into a record with its tab, window id, list and index. Restoring looks the name up
 * afresh, finds the window by id and inserts the curve near its old index.
 */
#include "session/dialogs/held_curves.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "plot_model/common/curve_display.h"
#include "session/curves/curve_binding.h"

namespace vexo {

HeldSessionMark held_session_mark(const Dataset& ds) {
  // Only the address of the time storage is kept, not the samples, so it serves for comparison and
  // must not be read through once the data set is gone.
  return HeldSessionMark{ds.source, ds.time.data(), ds.time.size()};
}

namespace {

void hold_list(const Dataset& ds, std::size_t tab, std::uint64_t window_id, bool x_curve,
               std::vector<PlotCurve>& curves, const std::vector<std::string>& names,
               std::vector<HeldCurve>& held) {
  for (std::size_t i = 0; i < curves.size() && i < names.size(); ++i) {
    if (names[i].empty() || find_channel_exact(ds, names[i])) continue;
    // A curve already waiting for an absent channel stays in its window and waits there.
    if (curves[i].absent_channel) continue;
    // The moved-from curve keeps its slot: erasing it here would shift the later curves against
    // `names`, which pairs with them by index.
    held.push_back(HeldCurve{.tab = tab,
                             .window_id = window_id,
                             .x_curve = x_curve,
                             .position = i,
                             .channel = names[i],
                             .curve = std::move(curves[i])});
  }
}

}  // namespace

void hold_vanishing_curves(const Dataset& ds, std::size_t tab, std::vector<PlotWindow>& windows,
                           std::span<const WindowChannelNames> names,
                           std::vector<HeldCurve>& held) {
  for (std::size_t i = 0; i < windows.size() && i < names.size(); ++i) {
    PlotWindow& w = windows[i];
    hold_list(ds, tab, w.id, false, w.curves, names[i].curves, held);
    hold_list(ds, tab, w.id, true, w.xy_x_curves, names[i].x_curves, held);
  }
}

void restore_held_curves(const Dataset& ds, std::size_t tab, std::vector<PlotWindow>& windows,
                         std::vector<HeldCurve>& held) {
  // Lower places first, so that two curves of one list land where they were relative to
  // each other.
  std::stable_sort(held.begin(), held.end(),
                   [](const HeldCurve& a, const HeldCurve& b) { return a.position < b.position; });
  std::vector<HeldCurve> still;
  for (HeldCurve& h : held) {
    const auto channel = find_channel_exact(ds, h.channel);
    const auto window = std::find_if(windows.begin(), windows.end(),
                                     [&](const PlotWindow& w) { return w.id == h.window_id; });
    // Tested before anything is moved out of `h`, so a curve that must wait goes on whole, with
    // its settings.
    if (h.tab != tab || !channel || window == windows.end()) {
      still.push_back(std::move(h));
      continue;
    }
    std::vector<PlotCurve>& list = h.x_curve ? window->xy_x_curves : window->curves;
    PlotCurve curve = std::move(h.curve);
    // The index is looked up again because the table may have been reordered since the curve was
    // held.
    curve.channel = *channel;
    mark_curve_stale(curve);
    refresh_curve_cache(curve, ds);
    // With B (1) and D (3) held from A B C D, the list is A C: B goes in at 1, then D at min(3,
    // 3), giving A B C D again.
    const auto at = static_cast<std::ptrdiff_t>(std::min(h.position, list.size()));
    list.insert(list.begin() + at, std::move(curve));
  }
  held = std::move(still);
}

}  // namespace vexo
