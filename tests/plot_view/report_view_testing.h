#pragma once
// Headless frames of the report views: the view drawn in a fixed host window, a point on one
// of its table rows or on one of its settings widgets, found by the item's id.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/theme.h"
#include "testing/headless_frame.h"

namespace vexo::testing {

inline constexpr const char* kReportHostName = "report_host";

// The host window of a report view, filling most of the display.
inline HostWindow report_host_window() {
  return {.name = kReportHostName, .pos = {10, 10}, .size = ImVec2{1100, 600}};
}

// The same host as narrow as a pane of `width` pixels, 400 high.
inline HostWindow report_host_window(float width) {
  return {.name = kReportHostName, .pos = {10, 10}, .size = ImVec2{width, 400}};
}

// The centre of table row `row` of the scroll area whose name holds `child_part`, checked to
// hover the row's item; none when the area or the row is not there.
inline std::optional<ImVec2> report_row_point(fw::testing::HeadlessUi& ui,
                                              const std::function<void()>& body,
                                              std::string_view child_part, int row) {
  ImGuiWindow* child = find_window_by_part(child_part);
  if (!child) return std::nullopt;
  const ImGuiID id = window_item_id(child, {row});
  const float h = fw::pt(18.0f);
  for (float y = child->Pos.y; y < child->Pos.y + child->Size.y; y += h / 2.0f) {
    const ImVec2 at{child->Pos.x + fw::pt(30.0f), y + h / 4.0f};
    if (hovers_item(ui, body, at, id)) return at;
  }
  return std::nullopt;
}

// A point on the host window's item reached through `path`, searched along its first rows.
inline std::optional<ImVec2> report_widget_point(fw::testing::HeadlessUi& ui,
                                                 const std::function<void()>& body,
                                                 const std::vector<IdPart>& path) {
  ImGuiWindow* host = find_window_by_part(kReportHostName);
  if (!host) return std::nullopt;
  const ImGuiID id = window_item_id(host, path);
  for (float y = host->Pos.y + 12.0f; y < host->Pos.y + 60.0f; y += 10.0f) {
    if (auto p = point_on_item_rightwards(ui, body, id, {host->Pos.x + 2.0f, y},
                                          host->Pos.x + 700.0f, 6.0f))
      return p;
  }
  return std::nullopt;
}

}  // namespace vexo::testing
