/*
 * Keeps curves attached to their channels by name while the channel table changes. A curve holds
 * an index, which an insertion or removal can make point at another channel, so names are
 * collected against the old table and the curves rebound against the new one. Windows and curves
 * are matched to names by position, so their order must not change in between.
 */
#include "session/curves/curve_binding.h"

#include <optional>
#include <utility>

#include "plot_model/common/curve_display.h"

namespace vexo {

namespace {

// The awaited name comes first, since a waiting curve has no usable index. An index outside the
// table gives an empty name, which makes rebind_list drop the curve.
std::string channel_name_or_empty(const Dataset& ds, const PlotCurve& curve) {
  if (curve.absent_channel) return *curve.absent_channel;
  return curve.channel < ds.channels.size() ? ds.channels[curve.channel].name : std::string();
}

// Example: when "b" leaves the table "a", "b", "c", the curve on "c" moves from index 2 to 1 and
// the one on "b" is dropped. Curves beyond the end of `names` are dropped too.
void rebind_list(const Dataset& ds, std::vector<PlotCurve>& curves,
                 const std::vector<std::string>& names) {
  std::vector<PlotCurve> kept;
  kept.reserve(curves.size());
  for (std::size_t i = 0; i < curves.size() && i < names.size(); ++i) {
    const auto found = find_channel_exact(ds, names[i]);
    // A curve already waiting for its channel keeps waiting; one whose channel the change
    // removed goes with it.
    if (names[i].empty() || (!found && !curves[i].absent_channel)) continue;
    PlotCurve curve = std::move(curves[i]);
    curve.channel = found.value_or(kAbsentChannel);
    curve.absent_channel = found ? std::nullopt : std::optional<std::string>(names[i]);
    // The index may be unchanged while another channel now stands there, so the cache is marked
    // stale before the refresh.
    mark_curve_stale(curve);
    refresh_curve_cache(curve, ds);
    kept.push_back(std::move(curve));
  }
  curves = std::move(kept);
}

void for_each_window(ViewState& view, const auto& fn) {
  for (PlotWindow& w : view.windows) fn(w);
  for (PanelTab& tab : view.tabs) {
    for (PlotWindow& w : tab.windows) fn(w);
  }
}

}  // namespace

std::vector<WindowChannelNames> collect_window_channel_names(std::span<const PlotWindow> windows,
                                                             const Dataset& ds) {
  std::vector<WindowChannelNames> out;
  out.reserve(windows.size());
  for (const PlotWindow& w : windows) {
    WindowChannelNames names;
    for (const PlotCurve& c : w.curves) names.curves.push_back(channel_name_or_empty(ds, c));
    for (const PlotCurve& c : w.xy_x_curves) names.x_curves.push_back(channel_name_or_empty(ds, c));
    out.push_back(std::move(names));
  }
  return out;
}

void rebind_window_curves(const Dataset& ds, std::vector<PlotWindow>& windows,
                          std::span<const WindowChannelNames> names) {
  // Windows without a names entry keep their curves as they are.
  for (std::size_t i = 0; i < windows.size() && i < names.size(); ++i) {
    rebind_list(ds, windows[i].curves, names[i].curves);
    rebind_list(ds, windows[i].xy_x_curves, names[i].x_curves);
  }
}

void refresh_all_curve_caches(ViewState& view, const LoadedSession& loaded) {
  view.decimation_share.clear();  // its points were made from the data being replaced
  const Dataset* ds = shown_dataset(loaded);
  if (!ds) return;
  for_each_window(view, [&](PlotWindow& w) {
    for (PlotCurve& c : w.curves) refresh_curve_cache(c, *ds);
    for (PlotCurve& c : w.xy_x_curves) refresh_curve_cache(c, *ds);
  });
}

std::vector<std::string> collect_channel_names(const Dataset& ds) {
  std::vector<std::string> out;
  out.reserve(ds.channels.size());
  for (const Channel& ch : ds.channels) out.push_back(ch.name);
  return out;
}

}  // namespace vexo
