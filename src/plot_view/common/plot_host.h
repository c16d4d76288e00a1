#pragma once
// Putting a plot window on screen: the contents of its floating window, which the host
// frames (plot_window_contents), or the body of a tile pane (plot_pane_ui). Either way the
// body is a drop zone for channels dragged from the channel list, inside which the view of
// the window's kind draws itself.
//
// Frame flow of a floating window's contents:
//   plot_window_contents   plot_window_title_row (close, maximize, Auto-zoom for X/Y, title)
//     plot_pane_ui         plot_body (drop zone + view of the kind), then the drop

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "base/staged_copy.h"
#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/floating_frame.h"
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

// How the host frames a floating plot window: 580 × 380 when new, opened in the middle of
// the area, no title bar (its own title row closes and maximises it), and a place in the
// arrangement's snapping, cascade and grid.
inline constexpr FloatingFrame kPlotWindowFrame{.width = 580.0f,
                                                .height = 380.0f,
                                                .min_width = 96.0f,
                                                .min_height = 32.0f,
                                                .centred_first = true,
                                                .title_bar = false,
                                                .scrollbar = false,
                                                .snaps = true,
                                                .cascades = true,
                                                .in_grid = true};

// The toolkit's name of its floating window: the title, then the window id that keeps it.
std::string plot_window_name(const PlotWindow& window);

// What a window's body asks once drawn: the channel released over it, the cursor's new time.
struct PlotBodyRequests {
  std::optional<std::size_t> dropped;
  std::optional<double> cursor;
};

// The contents of the floating window: its title row above the body. The views read the
// cursor from the context (`ctx.cursor_s`) and ask to move it through what they return; the
// caller applies it.
// A share lets linked windows showing one channel over one view decimate it once a frame;
// `copies`, the frame's copy budget shared by every window, bounds what the views copy for
// their workers (a window's own budget without it).
std::optional<double> plot_window_contents(PlotWindow& window, const FrameContext& ctx,
                                           const Dataset& shown, DecimationShare* share = nullptr,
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
