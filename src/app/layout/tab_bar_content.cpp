#include "app/layout/tab_bar_content.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "VexoFramework/theme.h"
#include "app/layout/tab_bar.h"

namespace vexo {

TabRequests tab_bar_content(ViewState& view) {
  constexpr float kTabBarGap = 2.0f;
  ImGui::Dummy({0.0f, fw::pt(kTabBarGap)});
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float height = ImGui::GetFrameHeight();
  ImGui::BeginGroup();
  // The tabs are centred on the row's height.
  const float tab_height = ImGui::GetTextLineHeight();
  ImGui::SetCursorScreenPos({start.x, start.y + std::max(0.0f, (height - tab_height) * 0.5f)});
  TabRequests requests = tab_bar_ui(view);
  ImGui::EndGroup();
  // The row keeps at least the width it was given and the height of one control.
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy({ImGui::GetContentRegionAvail().x, height});
  ImGui::Dummy({0.0f, fw::pt(kTabBarGap)});
  return requests;
}

}  // namespace vexo
