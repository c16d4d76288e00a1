#pragma once
// The plot widget: a 2-D plot drawn on the current ImGui window's draw list inside a
// rectangle the caller chooses, with axes, ticks, grid, link groups, pan and zoom.
//
// Call flow, every frame, for each plot (one open at a time per window):
//
//   plot::PlotSetup setup;
//   setup.rect = body;                          // the whole widget, axes included
//   setup.x_title = "time (s)";
//   setup.show_y_axis = false;
//   setup.link_x = "vexo3d_time_axis";          // share the x range with that group
//   setup.link_cursor = "vexo3d_time_cursor";   // and the pointer's x
//   setup.pan = {true, false};                  // primary drag pans x only
//   setup.wheel_zoom = {false, false};          // the caller zooms with scroll() itself
//   setup.x_tick_label = [](double v, double step) { return my_label(v, step); };
//
//   plot::Plot plot("plot", setup);             // begin: the stored view of this id, the
//                                               // link group's x range, pointer, buttons,
//                                               // the widget's own pan and wheel zoom
//   plot::Range x = plot.bounds().x;            // the view of this frame so far
//   float dy = plot.hovered() ? plot.scroll().y : 0;  // wheel of this frame, in points
//   plot.set_x_bounds({lo, hi});                // requests hold for every item of the frame
//   plot.line("speed", points, {colour, 1.2f}); // NaN breaks the line
//   plot.hline("", 0.0, {zero_colour, 1.0f});
//   plot.set_y_bounds({-0.015, 1.015});         // may come after the items as well
//   plot::PlotResponse r = plot.end();          // fit, draw, publish the link groups
//   // r.bounds, r.transform and r.plot_rect are final for this frame: paint over the plot
//   // with them. Open a context menu on r.clicked(Button::Right) with ImGui::OpenPopup
//   // (BeginPopupContextItem would also open at the end of a right-button drag).
//   // plot.fresh() tells the first frame of an id (nothing stored, no linked range).
//
// Items are copied into the widget's reused buffers and drawn by `end()`, so the caller's
// spans need to live only during the call, and bounds set or fitted after an item still
// apply to it. Long polylines cost no allocation per point: runs between non-finite points
// are clipped to the plot and points sharing a pixel column are folded to that column's
// lowest and highest point (in their order) before they reach the draw list.
//
// State kept per id in the framework context (it survives between frames): the bounds, the
// automatic-bounds flags, the y-axis width and the button in use. The widget advances no
// layout cursor: claim the rectangle yourself (ImGui::Dummy, ItemSize) when needed. After
// `end()` ImGui's "last item" is the plot again, so IsItemHovered() and friends refer to it.

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "VexoFramework/color.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/plot/column_coverage.h"
#include "VexoFramework/plot/extents.h"
#include "VexoFramework/plot/ticks.h"
#include "VexoFramework/plot/transform.h"

namespace vexo::fw::plot {

// ImGui's wheel reports notches; scroll() reports points, this many per notch.
inline constexpr float kPointsPerWheelNotch = 50.0f;
// Relative change of the widget's own wheel zoom: factor exp(-kWheelZoomRate × points).
inline constexpr double kWheelZoomRate = 0.0025;
// Share of the fitted span added on both sides of the items by automatic bounds.
inline constexpr double kAutoMargin = 0.05;

enum class Button : std::uint8_t { Left = 0, Right = 1, Middle = 2 };

enum class MarkerShape : std::uint8_t { Circle, Diamond, Square, Cross, Plus, Asterisk };

struct AxisPair {
  bool x = true;
  bool y = true;
};

struct LineStyle {
  Color color;
  float width = 1.0f;  // pixels
  float dash = 0.0f;   // dash length in pixels; 0 draws a solid line
  float gap = 0.0f;    // gap between dashes; 0 means half the dash
};

struct MarkerStyle {
  MarkerShape shape = MarkerShape::Circle;
  float radius = 3.0f;  // pixels
  bool filled = true;   // Circle, Diamond and Square; the others are strokes
  Color color;
  float stroke = 1.0f;  // outline and stroke width
};

struct PlotText {
  Color color;
  FontId font{11.0f, Family::Monospace};
  Anchor anchor;  // which point of the text box sits on the plot point
};

struct PlotSetup {
  ImRect rect;  // the whole widget, axis strips included
  std::string x_title;
  std::string y_title;
  bool show_x_axis = true;    // tick labels (and title) below the plot
  bool show_y_axis = true;    // tick labels (and title) left of the plot
  AxisPair grid;              // grid lines at the ticks
  bool background = true;     // the theme's plot ground and a frame around the plot
  AxisPair pan;               // a primary-button drag pans these axes
  AxisPair wheel_zoom;        // the wheel zooms these axes around the pointer
  bool capture_wheel = true;  // while hovered the window under the plot does not scroll
  // Fit these axes to the items every frame, whatever the user did (with link_x, a fitted x
  // drives the group's range).
  AxisPair fit{false, false};
  // Pixels at the top of the plot that automatic y bounds keep free of the items, for a
  // strip painted over the plot there.
  float top_room = 0.0f;
  std::optional<Range> include_x;  // automatic bounds always hold these ranges
  std::optional<Range> include_y;
  std::string link_x;              // x-axis link group: plots of one name share their x range
  std::string link_cursor;         // cursor link group: plots of one name share the pointer's x
  bool show_linked_cursor = true;  // a thin line where another plot of the group is pointed at
  TickLabel x_tick_label;          // empty: plain_tick_label
  TickLabel y_tick_label;
  // The x title in the theme's muted text colour, for an axis whose data is missing.
  bool muted_x_title = false;
};

struct ButtonEvents {
  bool clicked = false;       // pressed on the plot and released without a drag
  bool drag_started = false;  // held and moved beyond ImGui's drag threshold, this frame
  bool dragged = false;       // a drag by this button is going on (its first frame included)
  bool drag_stopped = false;  // released after a drag, wherever the pointer is
};

// The pointer and buttons of this frame as the plot saw them at its start.
struct Interaction {
  bool hovered = false;
  std::optional<ImVec2> pointer_pos;  // screen position, whenever ImGui knows it
  std::optional<ImVec2> press_pos;    // where the button in use went down
  ImVec2 drag_delta{0, 0};            // pointer movement of this frame during a drag, pixels
  ImVec2 scroll{0, 0};                // wheel of this frame in points, while hovered or dragged
  std::array<ButtonEvents, 3> buttons;

  const ButtonEvents& of(Button b) const { return buttons[static_cast<int>(b)]; }
  bool clicked(Button b) const { return of(b).clicked; }
  bool drag_started(Button b) const { return of(b).drag_started; }
  bool dragged(Button b) const { return of(b).dragged; }
  bool drag_stopped(Button b) const { return of(b).drag_stopped; }
  bool dragging() const;  // by any button
};

struct PlotResponse : Interaction {
  ImGuiID id = 0;
  ImRect rect;       // the whole widget
  ImRect plot_rect;  // the data area (frame, grid and items)
  ImRect
      x_title_rect;  // where the x title is painted, centred under the data area; empty without one
  Bounds bounds;     // the final view of this frame
  Transform transform;
  std::optional<Point> pointer;  // the pointer in plot coordinates while hovered
};

struct Scratch;
struct PlotState;

class Plot {
 public:
  // The id text is hashed in the current ImGui id scope ("plot" under PushID(window)).
  Plot(std::string_view id, const PlotSetup& setup);
  Plot(ImGuiID id, const PlotSetup& setup);
  ~Plot();  // ends the plot when end() was not called
  Plot(const Plot&) = delete;
  Plot& operator=(const Plot&) = delete;

  ImGuiID id() const { return id_; }
  // False when the window skips items or the rectangle is clipped away: items are then
  // dropped, but bounds, requests and link groups still work.
  bool visible() const { return visible_; }
  const ImRect& rect() const { return rect_; }
  const ImRect& plot_rect() const { return plot_rect_; }
  // True in the first frame of an id whose x-link group (if any) holds no range yet: the
  // bounds are then the default [0, 1] × [0, 1], and a caller may set a starting view.
  bool fresh() const { return fresh_; }
  // The view as it stands: stored, linked, navigated, and changed by the requests so far.
  const Bounds& bounds() const;
  Transform transform() const { return {plot_rect_, bounds()}; }
  const Interaction& input() const { return input_; }
  bool hovered() const { return input_.hovered; }
  ImVec2 scroll() const { return input_.scroll; }
  // The pointer in plot coordinates while hovered (with the transform of bounds()).
  std::optional<Point> pointer() const;
  // The x of the pointer over another plot of the cursor group, this frame or the last.
  std::optional<double> linked_cursor_x() const { return linked_cursor_x_; }

  // Requests. An unusable range (NaN, infinite, overflowing) is ignored. Setting an axis
  // turns its automatic bounds off; set_auto_bounds turns them back on (fitted in end()).
  // Requests and items after end() are ignored.
  void set_x_bounds(Range x);
  void set_y_bounds(Range y);
  void set_bounds(const Bounds& b);
  void set_auto_bounds(AxisPair axes);

  // Items, drawn in call order, clipped to the plot area. The names identify items for the
  // caller's bookkeeping; the plot draws no legend.
  void line(std::string_view name, std::span<const Point> points, const LineStyle& style);
  // Pairs (xs[i], ys[i]) up to the shorter of the two.
  void line(std::string_view name, std::span<const double> xs, std::span<const double> ys,
            const LineStyle& style);
  void markers(std::string_view name, std::span<const Point> points, const MarkerStyle& style);
  // Markers at (xs[i], ys[i]) up to the shorter of the two.
  void markers(std::string_view name, std::span<const double> xs, std::span<const double> ys,
               const MarkerStyle& style);
  void hline(std::string_view name, double y, const LineStyle& style);  // across the plot
  void vline(std::string_view name, double x, const LineStyle& style);  // top to bottom
  // Covered pixels of a dense line (column_coverage.h), in screen coordinates for the view of
  // bounds() as it stood when they were made; `extent` is what the automatic bounds fit.
  void pixel_runs(std::string_view name, std::span<const PixelRun> runs, Color color,
                  const std::optional<Bounds>& extent);
  // A filled rectangle between two corners; infinite coordinates reach the plot's edges
  // (a vertical band: y from -inf to +inf).
  void rect_filled(Point a, Point b, Color fill);
  void text(Point at, std::string_view text, const PlotText& style);

  // Fits, draws and publishes the link groups; the response of the frame. Once only.
  PlotResponse end();

 private:
  void begin();
  void note_item();
  // Appends the pairs (xs[i], ys[i]) for i < n to the item points; the offset of the first.
  std::uint32_t append_pairs(std::span<const double> xs, std::span<const double> ys, std::size_t n);
  bool recording() const;
  void interact();
  void navigate();

  ImGuiID id_ = 0;
  PlotSetup setup_;
  PlotState* state_ = nullptr;
  Scratch* scratch_ = nullptr;
  ImGuiWindow* window_ = nullptr;
  ImRect rect_;
  ImRect plot_rect_;
  Interaction input_;
  std::optional<double> linked_cursor_x_;
  ImGuiLastItemData item_data_{};
  Extents extents_;
  bool tracking_extents_ = false;
  bool visible_ = false;
  bool fresh_ = false;
  bool ended_ = false;
};

}  // namespace vexo::fw::plot
