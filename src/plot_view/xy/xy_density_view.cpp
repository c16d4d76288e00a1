/*
 * Draws the pairs of the first X curve and the first Y curve as a grid of counted cells, filled by
 * heat colour or, in Percent mode, labelled with each cell's share. The view takes both value
 * ranges and the counted grid first, runs the plot with those ranges as its automatic bounds, then
 * paints the cells over it with the transform the finished plot returns. The share arithmetic and
 * the row-by-row cell index are common to the cells and the cursor label, so both show the same
 * number for a cell.
 */
#include "plot_view/xy/xy_density_view.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "VexoFramework/color.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/plot/plot.h"
#include "VexoFramework/plot_background.h"
#include "analysis/xy_grid.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/tick_labels.h"
#include "plot_model/xy/xy_grid_cache.h"
#include "plot_model/xy/xy_model.h"
#include "plot_view/xy/xy_fit_window.h"
#include "plot_view/xy/xy_settings_popup.h"
#include "plot_view/xy/xy_view_frame.h"

namespace vexo {
namespace {

namespace plot = fw::plot;

// The value range of a curve as the view uses it: finite and increasing, else [0, 1].
plot::Range xy_density_range(const PlotCurve& c) {
  // The strict comparison also sends a constant curve to the fallback, so the range handed on
  // always has a width above zero.
  if (std::isfinite(c.full_min) && std::isfinite(c.full_max) && c.full_min < c.full_max)
    return {c.full_min, c.full_max};
  return {0.0, 1.0};
}

double xy_share_percent(std::uint32_t count, std::uint64_t total) {
  // A total of 0 is divided as 1, so an empty grid gives 0 % instead of a division by zero; 1 pair
  // of 8 gives 12.5.
  return 100.0 * static_cast<double>(count) /
         static_cast<double>(std::max<std::uint64_t>(total, 1));
}

// The pair under the cursor: the X curve's time base gives the index, used in both series.
std::optional<plot::Point> xy_density_cursor(const PlotCurve& x, const PlotCurve& y,
                                             const Dataset& session, double cursor_time) {
  // The index comes from the X curve's time base alone, so it is checked against both series
  // below: the Y series may be shorter. A non-finite value in either one means no ring this frame.
  const auto index = xy_cursor_index(xy_time_base(x, session), cursor_time);
  if (!index) return std::nullopt;
  const auto xs = xy_samples(x, session);
  const auto ys = xy_samples(y, session);
  if (*index >= xs.size() || *index >= ys.size()) return std::nullopt;
  const double px = xs[*index], py = ys[*index];
  if (!std::isfinite(px) || !std::isfinite(py)) return std::nullopt;
  return plot::Point{px, py};
}

plot::PlotSetup xy_density_setup(const ImRect& area, const Dataset& session, const PlotWindow& w,
                                 plot::Range xr, plot::Range yr, bool decorated) {
  plot::PlotSetup s;
  s.rect = area;
  s.x_title = curve_label(session, w.xy_x_curves.front());
  s.y_title = curve_label(session, w.curves.front());
  // With a decorated theme xy_density_view has already painted the background, which the plot's
  // own would cover.
  s.background = !decorated;
  s.grid = decorated ? plot::AxisPair{false, false} : plot::AxisPair{true, true};
  // The cells have no items to fit: the ranges they cover are what the automatic bounds hold.
  s.include_x = xr;
  s.include_y = yr;
  s.x_tick_label = [](double v, double step) { return value_tick_label(v, step); };
  s.y_tick_label = s.x_tick_label;
  return s;
}

// The plot's only content: an "Auto-zoom" of the window header fits the cells again.
void xy_density_reset(plot::Plot& p, bool reset) {
  // Has to run between the plot's construction and its end(), so the returned transform already
  // shows the refitted ranges.
  if (reset) p.set_auto_bounds({true, true});
}

void paint_xy_cells(const fw::Palette& pal, ImDrawList* dl, const plot::PlotResponse& r,
                    const XyGrid& grid, bool percent) {
  const ImU32 outline = fw::to_im_u32(pal.grid_minor);
  const ImU32 text = fw::to_im_u32(pal.title_text);
  const fw::FontId font{10.5f, fw::Family::Monospace};
  const double columns = grid.x.cells, rows = grid.y.cells;
  // Row 0 holds the lowest Y values, hence the top edge taken from row + 1. With lo 0, span 10 and
  // 5 rows, row 1 runs from 2 to 4. Neighbouring cells compute their common edge from the same
  // expression, which leaves no gap between them.
  for (unsigned row = 0; row < grid.y.cells; ++row) {
    const float top = r.transform.y_to_screen(grid.y.lo + grid.y.span * (row + 1) / rows);
    const float bottom = r.transform.y_to_screen(grid.y.lo + grid.y.span * row / rows);
    for (unsigned col = 0; col < grid.x.cells; ++col) {
      const float left = r.transform.x_to_screen(grid.x.lo + grid.x.span * col / columns);
      const float right = r.transform.x_to_screen(grid.x.lo + grid.x.span * (col + 1) / columns);
      const ImRect cell({left, top}, {right, bottom});
      if (!cell.Overlaps(r.plot_rect)) continue;
      // Counts are stored row by row: with 4 columns, column 1 of row 2 is 1 + 4 * 2 = 9. An index
      // past the end of the counts reads as 0.
      const std::size_t k = col + static_cast<std::size_t>(grid.x.cells) * row;
      const std::uint32_t count = k < grid.counts.size() ? grid.counts[k] : 0;
      if (percent) {
        // Empty cells are outlined too, so the grid stays visible where nothing was counted; only
        // the text is left out.
        dl->AddRect(cell.Min, cell.Max, outline, 0.0f, 0, 1.0f);
        if (count > 0)
          fw::paint_localized_text(dl, cell.GetCenter(), {fw::Align::Center, fw::Align::Center},
                                   xy_cell_share_text(count, grid.total), font, text);
      } else if (count > 0) {
        const PremulRgba c = xy_density_color(count, grid.max_count);
        dl->AddRectFilled(cell.Min, cell.Max, fw::to_im_u32({c.r, c.g, c.b, c.a}));
      }
    }
  }
}

void paint_xy_density_cursor(const fw::Palette& pal, ImDrawList* dl, const plot::PlotResponse& r,
                             const XyGrid& grid, plot::Point at) {
  const ImVec2 p = r.transform.to_screen(at);
  dl->AddCircle(p, 6.0f, IM_COL32_WHITE, 0, 2.0f);
  // The ring sits on the pair itself, while the share belongs to the whole cell around it, found
  // with the index layout of paint_xy_cells.
  const std::size_t k =
      grid_cell(at.x, grid.x) + static_cast<std::size_t>(grid.x.cells) * grid_cell(at.y, grid.y);
  const std::uint32_t count = k < grid.counts.size() ? grid.counts[k] : 0;
  fw::paint_localized_text(dl, {p.x + 10.0f, p.y - 10.0f}, {fw::Align::Min, fw::Align::Max},
                           "(" + xy_cell_share_text(count, grid.total) + " %)",
                           {12.0f, fw::Family::Monospace}, fw::to_im_u32(pal.cursor));
}

}  // namespace

std::string xy_cell_share_text(std::uint32_t count, std::uint64_t total) {
  return localize_numbers(fmt::format("{:.1f}", xy_share_percent(count, total)));
}

PremulRgba xy_density_color(std::uint32_t count, std::uint32_t max_count) {
  // The square root lifts sparse cells: 25 pairs against a fullest cell of 100 give 0.5 rather
  // than 0.25. A maximum of 0 counts as 1 to keep the division defined.
  const double fullest = std::max<std::uint32_t>(max_count, 1);
  return heat_color(static_cast<float>(std::min(1.0, std::sqrt(count / fullest))));
}

void xy_density_view(PlotWindow& w, const Dataset& session, double cursor_time,
                     const fw::Palette& pal) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Returning here leaves reset_view_request set, so the zoom request waits for a frame that
  // draws.
  if (window->SkipItems || w.xy_x_curves.empty() || w.curves.empty()) return;
  const plot::Range xr = xy_density_range(w.xy_x_curves.front());
  const plot::Range yr = xy_density_range(w.curves.front());
  const XyGrid& grid = xy_density_grid(w, session);
  const std::optional<plot::Point> cursor =
      xy_density_cursor(w.xy_x_curves.front(), w.curves.front(), session, cursor_time);

  const ImVec2 origin = window->DC.CursorPos;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImRect area(origin,
                    {origin.x + std::max(avail.x, 1.0f), origin.y + std::max(avail.y, 1.0f)});
  const bool decorated = fw::theme_has_plot_decoration();
  if (decorated) fw::paint_plot_background(window->DrawList, area.Min, area.Max);

  // Read and cleared in one step, so one request refits one frame and later zooming is kept.
  const bool reset = std::exchange(w.reset_view_request, false);
  const ImGuiID id = xy_salted_id("xy_plot", w.id);
  plot::PlotResponse r;
  {
    plot::Plot p(id, xy_density_setup(area, session, w, xr, yr, decorated));
    xy_density_reset(p, reset);
    r = p.end();
  }

  ImDrawList* dl = window->DrawList;
  // Cells at the border of a zoomed view reach past the plot rectangle, as the ring and its label
  // can; the clip keeps them off the axes.
  dl->PushClipRect(r.plot_rect.Min, r.plot_rect.Max, true);
  paint_xy_cells(pal, dl, r, grid, w.settings.xy.xy_mode == XyMode::Percent);
  if (cursor) paint_xy_density_cursor(pal, dl, r, grid, *cursor);
  dl->PopClipRect();

  // Back to the origin, so ItemSize reserves the area once, wherever the plot left the layout
  // cursor.
  ImGui::SetCursorScreenPos(origin);
  ImGui::ItemSize(area.GetSize());
  xy_context_menu(w, r.clicked(plot::Button::Right), session, xr.min, xr.max, std::nullopt);
  best_fit_window(w, session);
}

}  // namespace vexo
