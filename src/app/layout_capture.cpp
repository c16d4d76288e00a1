#include "app/layout_capture.h"

// Placeholder until the capture lands.
namespace vexo {

LayoutConfig capture_layout(const AppState&) {
  return LayoutConfig{};
}
TabConfig tab_to_config(const AppState&, std::size_t) {
  return TabConfig{};
}
WindowConfig window_config_from_window(const Dataset&, const PlotWindow&) {
  return WindowConfig{};
}

}  // namespace vexo
