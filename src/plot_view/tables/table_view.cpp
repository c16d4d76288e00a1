// The numeric table's frame: the header, the rows the scroll area shows (through a list
// clipper, so the cost follows the visible cells and not the 2·10^6 rows a table may have),
// the cursor row kept in view, and the clicks on the rows.
//
// Index of this file:
//   [SECTION] Cells
//   [SECTION] Rows
//   [SECTION] Entry point

#include "plot_view/tables/table_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "i18n/i18n.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/view_region.h"

namespace vexo {
namespace {

// [SECTION] Cells

fw::Color fw_colour(CurveColor c) {
  return {c.r, c.g, c.b, c.a};
}

// A cell that takes no clicks (they go to the table behind it): the text left-aligned and
// vertically centred, clipped to the cell, or cut with an ellipsis.
void table_cell(std::string_view text, ImVec2 size, ImFont* font, ImU32 colour, bool ellipsis) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(pos, {pos.x + size.x, pos.y + size.y});
  // Advances the layout before the visibility test, so a cell that is clipped away still holds its
  // place in the row.
  ImGui::ItemSize(size);
  // Id 0 makes an item that cannot be clicked. A cell out of view stops here, before its text is
  // measured.
  if (!ImGui::ItemAdd(bb, 0)) return;
  ImGui::PushFont(font);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // The text is passed as a begin and end pair, so it needs no null terminator.
  const char* begin = text.data();
  const char* end = begin + text.size();
  const ImVec2 text_size = ImGui::CalcTextSize(begin, end);
  // A 14 px text in a 20 px cell starts 3 px down; one taller than the cell starts at its top
  // instead of above it.
  const ImVec2 at{bb.Min.x, bb.Min.y + std::max((size.y - text_size.y) * 0.5f, 0.0f)};
  if (ellipsis) {
    ImGui::RenderTextEllipsis(window->DrawList, at, {bb.Max.x, bb.Max.y}, bb.Max.x, bb.Max.x, begin,
                              end, &text_size);
  } else {
    ImGui::RenderTextClipped(at, bb.Max, begin, end, &text_size);
  }
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

// The id of the current ImGui window's scope salted with the plot window's id.
ImGuiID table_salted_id(const char* name, std::uint64_t window_id) {
  ImGui::PushID(name);
  const ImGuiID id = ImGui::GetCurrentWindow()->GetID(static_cast<int>(window_id));
  ImGui::PopID();
  return id;
}

// [SECTION] Rows

// The rows' scroll area, its clicks and its menu; the area is already begun. A row clicked
// gives the time the cursor moves to.
std::optional<double> table_rows_area(PlotWindow& w, const Dataset& session, const TableGrid& grid,
                                      const TableRowsFrame& frame, float pitch) {
  std::optional<double> moved;
  ImGuiListClipper clipper;
  // Giving the pitch spares the clipper from measuring a first row. It has to equal the height a
  // row really takes, or the rows drawn would drift from the scroll position.
  clipper.Begin(static_cast<int>(grid.rows), pitch);
  while (clipper.Step()) {
    table_visible_rows(static_cast<std::size_t>(clipper.DisplayStart),
                       static_cast<std::size_t>(clipper.DisplayEnd), frame);
  }
  clipper.End();

  ImGuiWindow* area = ImGui::GetCurrentWindow();
  // The visible part of the area, which stays put while the content scrolls; this is why the
  // scroll offset is passed separately to find the clicked row.
  const ImRect visible = area->InnerRect;
  const ImGuiID bg_id = table_salted_id("tbl_bg", w.id);
  const ImGuiID menu_id = table_salted_id("tbl_menu", w.id);
  if (ImGui::ItemAdd(visible, bg_id)) {
    bool hovered = false, held = false;
    const bool pressed =
        ImGui::ButtonBehavior(visible, bg_id, &hovered, &held,
                              ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    // ButtonBehavior reports a press when the button is released and does not say which button it
    // was, so the release is looked up here.
    if (pressed && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
      // Measured from the top of the visible part: with a pitch of 20 and a scroll of 400, a click
      // 50 px down lies 450 px into the list, in row 22.
      const double y = ImGui::GetIO().MousePos.y - visible.Min.y;
      moved = table_row_time(grid, table_row_at(y, area->Scroll.y, pitch, grid.rows));
      // This frame's rows were already drawn with the old cursor row, so another frame is needed
      // to show the new one.
      fw::context().request_repaint();
    } else if (pressed && ImGui::IsMouseReleased(ImGuiMouseButton_Right)) {
      ImGui::OpenPopupEx(menu_id);
    }
  }
  // Takes the same id as the OpenPopupEx call above, in the same window; with another id the popup
  // would never appear.
  if (ImGui::BeginPopupEx(menu_id, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                       ImGuiWindowFlags_NoSavedSettings)) {
    std::optional<CalibrationRequest> edit;
    table_settings_menu(w, session, grid, edit);
    // An empty edit is not copied over, so a request still pending survives.
    if (edit) w.pending_calibration = std::move(edit);
    ImGui::EndPopup();
  }
  return moved;
}

}  // namespace

void table_empty_hint() {
  show_drop_hint(translate("Glissez des canaux ici (ou clic droit sur un canal du panneau).",
                           "Drop channels here (from the channel panel)."));
}

float table_time_width(const TableGrid& grid, fw::FontId font) {
  ImFont* f = fw::font(font);
  // An empty grid asks for row 0, because subtracting 1 from an unsigned zero would wrap to a huge
  // index.
  const double last = table_row_time(grid, grid.rows == 0 ? 0 : grid.rows - 1);
  float widest = 0.0f;
  // Only the two end times are measured, so the cost does not grow with the number of rows.
  for (const double t : {grid.first, last}) {
    const std::string text = localize_numbers(table_time_text(t, grid.time_decimals));
    widest = std::max(widest, f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, text.c_str()).x);
  }
  // The standard width is the minimum; longer times widen the column and keep a gap before the
  // first value.
  return std::max(fw::pt(kTableTimeWidth), widest + fw::pt(kTableTimeGap));
}

// Drawn before the scroll area begins, so it stays in place while the rows scroll down. It must
// get the same widths as the rows, or the names would not stand over their values.
void table_header_row(const fw::Palette& pal, float row_height, float time_width,
                      std::span<const PlotCurve> curves, float column_width,
                      const Dataset& session) {
  const fw::FrameworkContext& ctx = fw::context();
  table_cell("t (s)", {time_width, row_height},
             fw::font(fw::mono_medium_font(ctx.text_styles.monospace.size)),
             fw::to_im_u32(pal.plot_text), false);
  ImFont* small = fw::font(ctx.text_styles.small);
  for (const PlotCurve& c : curves) {
    ImGui::SameLine();
    // A curve whose channel is absent has its name in the muted colour. Names that do not fit end
    // in an ellipsis, whereas the value cells are simply clipped.
    table_cell(table_column_name(c, session), {column_width, row_height}, small,
               fw::to_im_u32(c.absent_channel ? pal.text_muted : fw_colour(c.color)), true);
  }
}

void table_visible_rows(std::size_t first_row, std::size_t end_row, const TableRowsFrame& frame) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 highlight = fw::to_im_u32(fw::scaled(frame.cursor, 22.0f / 255.0f));
  for (std::size_t i = first_row; i < end_row; ++i) {
    const bool is_cursor = i == frame.cursor_row;
    // The group turns the row's cells into one item, so the rectangle read afterwards spans the
    // whole row and not just its last cell.
    ImGui::BeginGroup();
    table_row(is_cursor, table_row_time(frame.grid, i), frame);
    ImGui::EndGroup();
    if (is_cursor) {
      const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
      // The row's extent is known only once it is drawn, so the highlight goes over the text; its
      // colour is scaled to 22/255, about 9 %, to leave the text readable.
      dl->AddRectFilled({lo.x - 2.0f, lo.y - 1.0f}, {hi.x + 2.0f, hi.y + 1.0f}, highlight, 2.0f);
    }
  }
}

void table_row(bool is_cursor_row, double row_time, const TableRowsFrame& frame) {
  ImFont* font = fw::font(frame.font);
  const ImU32 time_colour = fw::to_im_u32(is_cursor_row ? frame.cursor : frame.text);
  table_cell(localize_numbers(table_time_text(row_time, frame.grid.time_decimals)),
             {frame.time_width, frame.row_height}, font, time_colour, false);
  // Colour and values come from two lists matched by index, so the loop stops at the shorter one.
  for (std::size_t k = 0; k < frame.columns.size() && k < frame.curves.size(); ++k) {
    ImGui::SameLine();
    const fw::Color c = fw_colour(frame.curves[k].color);
    const fw::Color shown = is_cursor_row ? c : fw::scaled(c, 0.75f);
    // Each column is looked up by the row's time and not by the row's index, so the row number
    // need not match any sample number.
    table_cell(localize_numbers(table_cell_text(table_value_at(frame.columns[k], row_time))),
               {frame.column_width, frame.row_height}, font, fw::to_im_u32(shown), false);
  }
}

// [SECTION] Entry point

std::optional<double> table_plot(PlotWindow& w, const FrameContext& ctx, const Dataset& session) {
  if (ImGui::GetCurrentWindow()->SkipItems) return std::nullopt;
  if (w.curves.empty()) {
    table_empty_hint();
    return std::nullopt;
  }
  const TableGrid grid = table_grid(session.time, w.settings.table.table_hz);
  const fw::Palette& pal = frame_palette(ctx);
  const float row_height = fw::pt(kTableRowHeight);
  const float column_width = fw::pt(kTableColumnWidth);

  const float time_width = table_time_width(grid, kTableRowFont);
  table_header_row(pal, row_height, time_width, w.curves, column_width, session);
  ImGui::Separator();

  const std::size_t cursor_row = table_cursor_row(grid, ctx.cursor_s);
  // The distance from one row's top to the next: the cells' height plus the spacing ImGui puts
  // between items. The clipper, the click lookup and the follow scroll all use it and must agree.
  const float pitch = row_height + ImGui::GetStyle().ItemSpacing.y;
  const float visible_height = ImGui::GetContentRegionAvail().y;
  // Scrolls only when the cursor reaches another row, so the user can scroll away while it rests.
  // The last row is recorded even with following off, so turning it on causes no jump until the
  // cursor changes row.
  const bool scroll_to_cursor = w.table_follow_cursor && w.table_last_row != cursor_row;
  w.table_last_row = cursor_row;

  const std::vector<TableColumn> columns = table_columns(w.curves, session);
  // Filled by position, so the values must keep the order of the struct's fields.
  const TableRowsFrame frame{grid,       cursor_row, w.curves,     columns,       pal.plot_text,
                             pal.cursor, row_height, column_width, kTableRowFont, time_width};
  std::optional<double> moved;
  if (ImGui::BeginChild(table_salted_id("tbl", w.id), {0.0f, 0.0f}, false,
                        ImGuiWindowFlags_HorizontalScrollbar)) {
    // Taken at the next frame's start, once the rows' height is known to the area.
    if (scroll_to_cursor)
      ImGui::SetScrollY(static_cast<float>(table_follow_scroll(cursor_row, pitch, visible_height)));
    // The menu drawn inside may remove a curve, so `columns` and `frame` may no longer match the
    // window after this call.
    moved = table_rows_area(w, session, grid, frame, pitch);
  }
  // ImGui requires EndChild even when BeginChild returned false, so it stays outside the
  // condition.
  ImGui::EndChild();
  return moved;
}

}  // namespace vexo
