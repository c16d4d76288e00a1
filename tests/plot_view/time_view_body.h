#pragma once
// One headless frame of the time view alone, drawn over a given rectangle in a window
// without decoration or padding, so that tests know where the plot lies.

#include <imgui.h>
#include <imgui_internal.h>

#include <span>

#include "VexoFramework/testing/headless.h"
#include "plot_view/time/time_view.h"
#include "testing/plot_window_cursor.h"

namespace vexo::testing {

inline void time_view_body_frame(fw::testing::HeadlessUi& ui, const ImRect& body, PlotWindow& w,
                                 const FrameContext& ctx, const Dataset& data, double& cursor) {
  ui.frame([&] {
    ImGui::SetNextWindowPos(body.Min);
    ImGui::SetNextWindowSize(body.GetSize());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::Begin(
        "body", nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    take_moved(cursor, time_plot(w, at_cursor(ctx, cursor), data));
    ImGui::End();
  });
}

inline void time_view_body_frame(fw::testing::HeadlessUi& ui, const ImRect& body, PlotWindow& w,
                                 const Dataset& data, double& cursor,
                                 std::span<const ComparedTrace> traces) {
  FrameContext ctx;
  ctx.compared.assign(traces.begin(), traces.end());
  time_view_body_frame(ui, body, w, ctx, data, cursor);
}

}  // namespace vexo::testing
