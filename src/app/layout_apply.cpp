/*
 * Leaves the state as it is and yields no window or curve for any config, so callers have to
 * handle an empty result.
 */
#include "app/layout_apply.h"

// Placeholder until applying a layout lands.
namespace vexo {

void apply_layout(AppState&, const LayoutConfig&, ApplyLayoutOptions) {}

std::optional<PlotWindow> plot_window_from_config(const Dataset&, std::uint64_t&,
                                                  const WindowConfig&) {
  return std::nullopt;
}
std::optional<PlotCurve> curve_from_config(const Dataset&, const CurveConfig&) {
  return std::nullopt;
}

}  // namespace vexo
