#pragma once
// Lap report and lap trend windows in headless frames: a session with three laps and their
// sectors, a channel dragged in from a panel, the content rectangles of the popups.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "testing/headless_item_lookup.h"
#include "testing/plot_window_cursor.h"
#include "time_window_fixture.h"

namespace vexo::testing {

// 100 s at 10 Hz: a ramp 0 … 1000 ("speed"), a constant 100 ("temp") and a channel with no
// finite sample before 40 s ("late").
inline Dataset report_session() {
  const std::size_t n = 1001;
  std::vector<double> late(n, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t i = 400; i < n; ++i) late[i] = static_cast<double>(i % 7);
  return session_of(
      n, 0.1,
      {{"speed", ramp(n)}, {"temp", std::vector<double>(n, 100.0)}, {"late", std::move(late)}});
}

// 30 s, 25 s (the best) and 45 s; the second lap has the best of every sector, the last lap
// missed its second split line.
inline std::vector<Lap> report_laps_3() {
  return {{1, 0.0, 30.0, false}, {2, 30.0, 55.0, false}, {3, 55.0, 100.0, false}};
}
inline std::vector<std::vector<double>> report_sectors_3() {
  return {{10.0, 10.0, 10.0}, {9.0, 8.0, 8.0}, {12.0, 33.0}};
}

inline const ImVec2 kReportOrigin{20, 20};
inline const ImVec2 kReportContent{760, 420};

// A window of `kind` with one curve per channel, placed at kReportOrigin.
inline PlotWindow& report_add(TimeWindows& t, PlotKind kind, const std::vector<std::size_t>& ys) {
  PlotWindow w = new_plot_window(t.windows.size() + 1, "report", {}, YLayoutSharedAuto{});
  w.kind = kind;
  for (std::size_t y : ys) add_dropped_channel(w, t.data, y);
  w.placement = PlotWindowPlacement{
      {kReportOrigin.x, kReportOrigin.y}, true, {kReportContent.x, kReportContent.y}};
  t.windows.push_back(std::move(w));
  return t.windows.back();
}

// What one frame of the fixture draws.
inline void report_windows(TimeWindows& t) {
  t.build_context();
  for (PlotWindow& w : t.windows)
    testing::show_plot_window_at(w, t.context, t.data, t.cursor, {0, 0, 1280, 800});
}
inline std::function<void()> report_body(TimeWindows& t) {
  return [&t] { report_windows(t); };
}

// Drags channel `channel` from a button of a panel window onto the point `to`.
inline void report_drop_channel(TimeWindows& t, std::size_t channel, ImVec2 to) {
  ImVec2 source{};
  const auto body = [&] {
    ImGui::SetNextWindowPos({900, 700});
    ImGui::Begin("channels");
    ImGui::Button("channel");
    source = ImGui::GetItemRectMin() + ImVec2{4, 4};
    if (ImGui::BeginDragDropSource()) {
      ImGui::SetDragDropPayload(kChannelPayloadType, &channel, sizeof channel);
      ImGui::EndDragDropSource();
    }
    ImGui::End();
    report_windows(t);
  };
  t.ui.frame(body);
  t.ui.mouse_move(source);
  t.ui.frame(body);
  t.ui.mouse_down(0);
  t.ui.frame(body);
  for (const float f : {0.3f, 0.7f, 1.0f}) {
    t.ui.mouse_move({source.x + (to.x - source.x) * f, source.y + (to.y - source.y) * f});
    t.ui.frame(body);
  }
  t.ui.mouse_up(0);
  t.ui.frame(body);
  t.ui.mouse_move({-100, -100});
  t.frames(2);
}

// The innermost open popup, or null.
inline ImGuiWindow* report_open_popup() {
  return GImGui->OpenPopupStack.empty() ? nullptr : GImGui->OpenPopupStack.back().Window;
}

// A point that hovers the item reached by `path` in the open popup, searched down its
// content in steps of 3 points, `dx` points right of the content's left edge (each in turn).
inline std::optional<ImVec2> report_popup_item_point(TimeWindows& t,
                                                     const std::vector<IdPart>& path,
                                                     const std::vector<float>& dx = {4.0f}) {
  ImGuiWindow* popup = report_open_popup();
  if (!popup) return std::nullopt;
  const ImGuiID id = window_item_id(popup, path);
  const ImVec2 start = popup->DC.CursorStartPos;
  std::vector<ImVec2> points;
  for (const float x : dx) {
    for (float y = start.y; y < popup->Rect().Max.y; y += 3.0f) points.push_back({start.x + x, y});
  }
  return point_on_item(t.ui, report_body(t), id, points);
}

}  // namespace vexo::testing
