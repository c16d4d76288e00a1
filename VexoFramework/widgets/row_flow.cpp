/*
 * Returns to the last item's line to measure the room left, then breaks it if `width` does not
 * fit.
 */
#include "VexoFramework/widgets/row_flow.h"

#include <imgui.h>

namespace vexo::fw {

bool same_line_if_fits(float width) {
  ImGui::SameLine();
  if (ImGui::GetContentRegionAvail().x >= width) return true;
  ImGui::NewLine();
  return false;
}

}  // namespace vexo::fw
