#include "map_view/gps_map_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/kept_inside.h"
#include "map_view/map_view.h"
#include "plot_view/common/maximize_toggle.h"

namespace vexo {
namespace {

const ImVec2 kMapWindowSize{520.0f, 420.0f};
const ImVec2 kMaximizedMinimum{60.0f, 30.0f};

// The central area less the window's inner margins, never below 60 × 30; a size that is no
// number (an area not laid out yet) gives that minimum.
Vec2f maximized_size(const ImRect& area, ImVec2 margins) {
  const float w = area.GetWidth() - margins.x;
  const float h = area.GetHeight() - margins.y;
  if (!std::isfinite(w) || !std::isfinite(h)) return {kMaximizedMinimum.x, kMaximizedMinimum.y};
  return {std::max(w, kMaximizedMinimum.x), std::max(h, kMaximizedMinimum.y)};
}

}  // namespace

std::optional<ImRect> show_gps_map_window(GpsMapState& state, const FrameContext& frame,
                                          const ImRect& central_area, const Dataset& ds,
                                          double cursor) {
  if (!state.open) return std::nullopt;
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 margins{style.WindowPadding.x * 2.0f, style.WindowPadding.y * 2.0f};
  // The title is the toolkit's only: the map's own title row names it.
  const std::string name = fmt::format("Carte GPS###gps_map_window{}", state.id_salt);
  if (std::exchange(state.maximize_request, false)) {
    const CentralRect central{central_area.Min.x, central_area.Min.y, central_area.GetWidth(),
                              central_area.GetHeight()};
    state.placement = toggled_maximize(
        ImGui::FindWindowByName(name.c_str()), central, margins,
        PlotWindowPlacement{
            {central_area.Min.x, central_area.Min.y}, true, maximized_size(central_area, margins)});
  }
  ImGui::SetNextWindowSize(kMapWindowSize, ImGuiCond_FirstUseEver);
  ImVec2 min_size{kMaximizedMinimum.x, kMaximizedMinimum.y}, max_size{FLT_MAX, FLT_MAX};
  if (const auto placement = std::exchange(state.placement, std::nullopt)) {
    ImGui::SetNextWindowPos({placement->position.x, placement->position.y}, ImGuiCond_Always);
    if (placement->force_size) {
      // The size asked for is the content's; the window adds its margins.
      const ImVec2 outer{placement->size.x + margins.x, placement->size.y + margins.y};
      ImGui::SetNextWindowSize(outer, ImGuiCond_Always);
      min_size = max_size = outer;
    }
  } else {
    fw::keep_window_inside(name.c_str(), central_area);
  }
  ImGui::SetNextWindowSizeConstraints(min_size, max_size);
  if (ImGui::Begin(name.c_str(), nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                       ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
    map_view_ui(state, frame, ds, cursor);
  }
  fw::note_floating_window();
  const ImRect outer = ImGui::GetCurrentWindow()->Rect();
  ImGui::End();
  return outer;
}

}  // namespace vexo
