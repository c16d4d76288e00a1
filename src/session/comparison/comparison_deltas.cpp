/*
 * Shows the computed delta channels in a single plot window, by looking the channels up by name,
 * building a curve for each, and putting the curves in the window that already bears the title or
 * in a new one.
 */
#include "session/comparison/comparison_deltas.h"

#include <algorithm>

#include "VexoFramework/palette.h"
#include "i18n/i18n.h"

namespace vexo {

std::vector<std::size_t> find_delta_channel_indices(const Dataset& session) {
  std::vector<std::size_t> out;
  for (const char* name : {"delta_t", "delta_gps"}) {
    if (const auto index = find_channel_exact(session, name)) out.push_back(*index);
  }
  return out;
}

std::vector<PlotCurve> curves_for_channels(const std::vector<std::size_t>& channels,
                                           std::size_t first_colour, const Dataset& session) {
  std::vector<PlotCurve> curves;
  curves.reserve(channels.size());
  for (std::size_t k = 0; k < channels.size(); ++k) {
    // Colour follows the place in the list, not the channel's name, so "delta_gps" alone takes the
    // first colour. From first colour 7, the second curve wraps to 0.
    const fw::Color c = fw::current_palette().series[(first_colour + k) % 8];
    curves.push_back(new_plot_curve(channels[k], CurveColor{c.r, c.g, c.b, c.a}, session));
  }
  return curves;
}

void open_deltas_window(const LoadedSession& loaded, ViewState& view, StatusLine& status) {
  if (!loaded.session) return;
  const Dataset& session = *loaded.session;
  const std::vector<std::size_t> channels = find_delta_channel_indices(session);
  if (channels.empty()) {
    status.error_text = translate("Pas encore d'écart calculé : cochez au moins un tour.",
                                  "No delta computed yet: tick at least one lap.");
    return;
  }
  const std::string title(translate(kDeltasWindowTitleFr, kDeltasWindowTitleEn));
  std::vector<PlotCurve> curves = curves_for_channels(channels, 0, session);
  std::vector<PlotWindow>& windows = view.windows;
  const auto same_title = std::find_if(windows.begin(), windows.end(),
                                       [&](const PlotWindow& w) { return w.title == title; });
  if (same_title != windows.end()) {
    // Only the curves are replaced, so the window keeps its id and its other settings; a closed
    // one is opened again.
    same_title->curves = std::move(curves);
    same_title->open = true;
    return;
  }
  windows.push_back(
      new_plot_window(view.next_window_id, title, std::move(curves), YLayoutSharedAuto{}));
  // Moved on only after a window was really added, so the next one gets a different id.
  ++view.next_window_id;
}

}  // namespace vexo
