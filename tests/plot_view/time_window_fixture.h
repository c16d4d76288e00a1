#pragma once
// Floating time windows drawn in headless frames, placed at known rectangles, so that tests
// can point, drag and press keys at them as the user would.

#include <imgui.h>
#include <imgui_internal.h>

#include <span>
#include <vector>

#include "plot_testing.h"
#include "plot_view/common/plot_host.h"
#include "testing/headless_frame.h"
#include "testing/plot_window_cursor.h"

namespace vexo::testing {

struct TimeWindows : HeadlessFrame {
  Dataset data;
  std::vector<PlotWindow> windows;
  std::vector<ComparedTrace> traces;
  double cursor = 0.0;
  // The session's laps and sectors the frame's context lends every window.
  std::vector<Lap> laps;
  std::vector<std::vector<double>> sector_durations;
  FrameContext context;
  // The context of this frame, over the fixture's data.
  void build_context() {
    context.shown = &data;
    context.laps = laps;
    context.sector_durations = sector_durations;
    context.compared = traces;
  }
  void view() override {
    build_context();
    for (PlotWindow& w : windows)
      testing::show_plot_window_at(w, context, data, cursor, {0, 0, 1280, 800});
  }

  // The windows float: no host window around them.
  explicit TimeWindows(Dataset d) : HeadlessFrame(std::nullopt, std::nullopt), data(std::move(d)) {}

  // A time window with one curve per channel index, placed with its top-left corner at
  // `at`, content size 760 × 420.
  PlotWindow& add(std::vector<std::size_t> channels, ImVec2 at) {
    PlotWindow w = new_plot_window(windows.size(), "t", {}, YLayoutSharedAuto{});
    for (std::size_t c : channels) add_dropped_channel(w, data, c);
    w.placement = PlotWindowPlacement{{at.x, at.y}, true, {760.0f, 420.0f}};
    windows.push_back(std::move(w));
    return windows.back();
  }

  void frame() { ui.frame(body); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // A drag with a mouse button from one point to another in a few frames.
  void drag(int button, ImVec2 from, ImVec2 to, std::uint8_t mods = 0) {
    ui.mouse_move(from);
    frame();
    ui.mouse_down(button);
    frame();
    for (int i = 1; i <= 4; ++i) {
      ui.mouse_move({from.x + (to.x - from.x) * i / 4.0f, from.y + (to.y - from.y) * i / 4.0f});
      frame();
    }
    // Modifiers are held in the frame the button is released.
    if (mods) ui.press(fw::Key::LeftControl, mods);
    ui.mouse_up(button);
    frame();
  }
};

}  // namespace vexo::testing
