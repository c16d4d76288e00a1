#pragma once
// Putting a plot window on screen: as a floating window of the central area
// (show_plot_window) or as the body of a tile pane (plot_pane_ui). Either way the body is a
// drop zone for channels dragged from the channel list, inside which the view of the
// window's kind draws itself.
//
// Frame flow of a floating window:
//   show_plot_window   maximize request → placement; placement applied once; the window
//     plot_window_contents   plot_window_title_row (close, maximize, Auto-zoom for X/Y, title)
//       plot_pane_ui         plot_body (drop zone + view of the kind), then the drop
//   returns the outer rectangle and whether the user is dragging the window

#include <cstddef>
#include <optional>
#include <span>

#include "base/staged_copy.h"
#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

class DecimationShare;

// The drag-and-drop payload type of a channel dragged from the channel list; the payload
// is the channel's index in the session as a std::size_t.
inline constexpr const char* kChannelPayloadType = "vexo_channel";

struct CentralRect {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// The outer size a floating window opens with, points.
inline constexpr Vec2f kNewPlotWindowSize{580.0f, 380.0f};

struct ShownWindow {
  float left = 0.0f;  // outer rectangle, points
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  bool dragged = false;          // the user is moving the window this frame
  std::optional<double> cursor;  // the time the window's view moved the cursor to
};

// What a window's body asks once drawn: the channel released over it, the cursor's new time.
struct PlotBodyRequests {
  std::optional<std::size_t> dropped;
  std::optional<double> cursor;
};

// Nothing when the window is closed.
// The views read the cursor from the context (`ctx.cursor_s`) and ask to move it
// through what they return; the caller applies it.
// A share lets linked windows showing one channel over one view decimate it once a frame;
// `copies`, the frame's copy budget shared by every window, bounds what the views copy for
// their workers (a window's own budget without it).
std::optional<ShownWindow> show_plot_window(PlotWindow& window, const FrameContext& ctx,
                                            const Dataset& shown, const CentralRect& central,
                                            DecimationShare* share = nullptr,
                                            CopyBudget* copies = nullptr);

// The body of a tile pane, drawn into the current ImGui region; the time its view moved the
// cursor to, if it did.
std::optional<double> plot_pane_ui(PlotWindow& window, const FrameContext& ctx,
                                   const Dataset& shown, DecimationShare* share = nullptr,
                                   CopyBudget* copies = nullptr);

// The drop zone and the view of the window's kind.
PlotBodyRequests plot_body(PlotWindow& window, const FrameContext& ctx, const Dataset& shown,
                           DecimationShare* share = nullptr, CopyBudget* copies = nullptr);

// A dropped channel becomes a new curve placed by the window's kind (the X curve of an
// empty X/Y or XYZ window, the second curve of a full G-G or XYZ window, else appended),
// coloured with the next series colour. A channel already shown by a curve is ignored.
// True when a curve was added.
bool add_dropped_channel(PlotWindow& window, const Dataset& session, std::size_t channel);

// The placement that fills the central area, less the window margins, at least 60 × 30.
PlotWindowPlacement maximized_placement(const CentralRect& central, float margin_x, float margin_y);

}  // namespace vexo
