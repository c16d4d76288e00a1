#pragma once
// The fixed-width cells of the delta and corner report tables: each a box of exactly its
// width and the row height with its text centred (ending in an ellipsis when wider than the
// box), laid out left to right as one item per row.

#include <imgui.h>

#include <span>
#include <string_view>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/response.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_curve.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/reports/report_laps.h"

namespace vexo {

struct ReportCell {
  std::string_view text;
  float width = 0.0f;  // points
  fw::Color colour;
  bool strong = false;  // drawn in the row's strong font
};

inline constexpr float kReportRowHeight = 18.0f;  // points

fw::Color report_colour(CurveColor c);

// The fonts of a row: its cells' and its strong cells'.
struct ReportRowFonts {
  fw::FontId regular;
  fw::FontId strong;
};

// The body rows' fonts.
ReportRowFonts report_body_fonts();

// A row of cells as one non-interactive item, moved `scroll_x` pixels left (a header over a
// scroll area that has scrolled sideways) and then cut at the window's work area.
void report_cell_row(std::span<const ReportCell> cells, const ReportRowFonts& fonts,
                     float scroll_x = 0.0f);

// How far the scroll area `child` of the current window had scrolled sideways in the last
// frame (0 before it first showed), for the header above it to follow its columns.
float report_child_scroll_x(std::string_view child);

// A row of cells as one clickable item with its own id; the response tells a primary click
// and the hover.
fw::Response report_clickable_row(ImGuiID id, std::span<const ReportCell> cells,
                                  const ReportRowFonts& fonts);

// Whether a row at the cursor would show in the scroll area; rows out of sight are stepped
// over without making their texts.
bool report_row_visible(float width);
// Steps over a row out of sight.
void report_skip_row(float width);

// The sum of the cells' widths in points.
float report_row_width(std::span<const ReportCell> cells);

// The laps a report covers, in the current palette's colours: the lap under the cursor (or
// the file) in the cursor colour, the fastest other lap in the table text colour. Without
// any, shows "Aucune donnée." / "No data." centred and returns none.
std::vector<ReportLap> shown_report_laps(const FrameContext& ctx, const Dataset& session,
                                         double cursor_time, bool add_best);

// A weak text centred in what is left of the window's content area, wrapped to its width.
void report_centred_weak_text(std::string_view text);

}  // namespace vexo
