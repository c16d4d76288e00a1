#pragma once
// What the plot widget keeps per ImGui context: the state of every plot id, the link
// groups by name, and the reused buffers that hold one frame's items.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "VexoFramework/plot/plot.h"
#include "VexoFramework/plot/polyline.h"

namespace vexo::fw::plot {

struct PlotState {
  Bounds bounds;
  bool auto_x = true;  // fitted to the items until the user or the caller sets the axis
  bool auto_y = true;
  float y_axis_width = 0.0f;  // tick labels of the last frame
  int active_button = -1;     // the button that went down on the plot, while held
  ImVec2 press_pos{0, 0};
  bool dragging = false;
  int pointer_here_frame = -1;  // the last frame the pointer lay over the plot, in its window
};

struct LineItem {
  std::uint32_t first = 0, count = 0;  // into Scratch::points
  LineStyle style;
};
struct MarkerItem {
  std::uint32_t first = 0, count = 0;
  MarkerStyle style;
};
struct HLineItem {
  double y = 0;
  LineStyle style;
};
struct VLineItem {
  double x = 0;
  LineStyle style;
};
struct PixelRunsItem {
  std::uint32_t first = 0, count = 0;  // into Scratch::pixel_runs
  Color color;
  std::optional<Bounds> extent;
};
struct RectItem {
  Point a, b;
  Color fill;
};
struct TextItem {
  Point at;
  std::uint32_t first = 0, count = 0;  // into Scratch::chars
  PlotText style;
};
using Item =
    std::variant<LineItem, MarkerItem, HLineItem, VLineItem, PixelRunsItem, RectItem, TextItem>;

// One open plot's items and drawing buffers; kept between frames for their capacity.
struct Scratch {
  std::vector<Item> items;
  std::vector<Point> points;
  std::vector<PixelRun> pixel_runs;
  std::string chars;
  ScreenRuns runs;
  ScreenRuns dashes;
  std::vector<double> ticks;
  std::vector<std::uint64_t> cells;  // pixels holding a marker of the series being painted
  std::vector<ImVec2> centres;       // where the series being painted puts its markers
  std::vector<ImVec2> outline;       // a filled circle's outline about its centre
  std::vector<std::string> labels;

  void clear() {
    items.clear();
    points.clear();
    pixel_runs.clear();
    chars.clear();
  }
};

struct LinkGroup {
  Range x;
};

struct CursorGroup {
  double x = 0;
  ImGuiID owner = 0;  // the plot the pointer is over; 0 when none
  int frame = -1;
};

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T>
using NameMap = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

struct PlotStore {
  std::unordered_map<ImGuiID, PlotState> plots;
  NameMap<LinkGroup> x_links;
  NameMap<CursorGroup> cursors;

  // Forgets every plot's bounds and the link and cursor groups: each plot then starts as one
  // seen for the first time.
  void forget_views();

  // A plot opened inside another plot's begin/end gets a buffer of its own.
  Scratch* acquire();
  void release(Scratch* scratch);

 private:
  std::vector<std::unique_ptr<Scratch>> owned_;
  std::vector<Scratch*> free_;
};

// The store of the current framework context, made on first use.
PlotStore& plot_store();

}  // namespace vexo::fw::plot
