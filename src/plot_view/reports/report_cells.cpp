/*
 * Draws report rows as single ImGui items made of fixed-width cells, and holds the helpers the
 * report tables share. Both row functions reserve their space with ItemSize, register the box with
 * ItemAdd and hand over to paint_cells; one has no id and can be shifted sideways, the other has
 * an id and returns the mouse response. Widths stay in points until fw::pt converts them for
 * layout and drawing.
 */
#include "plot_view/reports/report_cells.h"

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/view_region.h"

namespace vexo {
namespace {

void paint_cells(ImDrawList* list, ImVec2 origin, std::span<const ReportCell> cells,
                 const ReportRowFonts& fonts) {
  ImFont* regular = fw::font(fonts.regular);
  ImFont* strong = fw::font(fonts.strong);
  const float height = fw::pt(kReportRowHeight);
  float x = origin.x;
  for (const ReportCell& c : cells) {
    const float w = fw::pt(c.width);
    ImFont* font = c.strong ? strong : regular;
    // An empty text paints nothing, but x still moves on below, so blank cells hold their column.
    if (font && !c.text.empty()) {
      // A text wider than its cell ends in an ellipsis rather than losing letters to the
      // cell's edge.
      std::string cut;
      // Views either the cell's text or `cut`, which is declared outside the branch so that it
      // lives until AddText.
      std::string_view text = c.text;
      ImVec2 size = fw::text_size(font, text);
      if (size.x > w) {
        cut = fw::cut_to_width(font, text, w);
        text = cut;
        size = fw::text_size(font, text);
      }
      // A text 50 pixels wide in a 74 pixel cell starts 12 pixels in; the max keeps one that is
      // still too wide at the left edge.
      const ImVec2 at{x + std::max(0.0f, (w - size.x) * 0.5f), origin.y + (height - size.y) * 0.5f};
      const ImVec4 clip{x, origin.y, x + w, origin.y + height};
      list->AddText(font, font->FontSize, at, fw::widget_color(c.colour), text.data(),
                    text.data() + text.size(), 0.0f, &clip);
    }
    x += w;
  }
}

}  // namespace

float report_row_width(std::span<const ReportCell> cells) {
  float w = 0.0f;
  for (const ReportCell& c : cells) w += c.width;
  return w;
}

ReportRowFonts report_body_fonts() {
  // The regular face is monospaced, so numbers of equal length line up although each is centred.
  return {{12.0f, fw::Family::Monospace}, fw::mono_medium_font(12.0f)};
}

fw::Color report_colour(CurveColor c) {
  return {c.r, c.g, c.b, c.a};
}

void report_cell_row(std::span<const ReportCell> cells, const ReportRowFonts& fonts,
                     float scroll_x) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const ImVec2 size{fw::pt(report_row_width(cells)), fw::pt(kReportRowHeight)};
  // Only the painted box is shifted; ItemSize advances from the real cursor, so scrolling does not
  // disturb the layout.
  const ImVec2 at{window->DC.CursorPos.x - scroll_x, window->DC.CursorPos.y};
  const ImRect bb(at, at + size);
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(bb, 0)) return;
  // The `true` intersects this with the clip already in force, so a shifted header cannot spill
  // past the work area.
  window->DrawList->PushClipRect({window->WorkRect.Min.x, bb.Min.y},
                                 {window->WorkRect.Max.x, bb.Max.y}, true);
  paint_cells(window->DrawList, bb.Min, cells, fonts);
  window->DrawList->PopClipRect();
}

float report_child_scroll_x(std::string_view child) {
  ImGuiWindow* parent = ImGui::GetCurrentWindow();
  // Named as BeginChild names it: the parent's name, the child's and the child's id.
  const ImGuiID id = parent->GetID(child.data(), child.data() + child.size());
  // Must equal the name ImGui builds, with the id as eight upper-case hex digits (0x1A2B becomes
  // 00001A2B). Call it from the window and id stack level that BeginChild is called from, or the
  // lookup finds nothing.
  const std::string name = fmt::format("{}/{}_{:08X}", parent->Name, child, id);
  const ImGuiWindow* area = ImGui::FindWindowByName(name.c_str());
  return area ? area->Scroll.x : 0.0f;
}

fw::Response report_clickable_row(ImGuiID id, std::span<const ReportCell> cells,
                                  const ReportRowFonts& fonts) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return {};
  const ImVec2 size{fw::pt(report_row_width(cells)), fw::pt(kReportRowHeight)};
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(bb, id)) return {};
  const fw::Response r = fw::button_response(bb, id);
  // Filled before the cells are painted, so the texts stay on top.
  if (r.hovered) {
    window->DrawList->AddRectFilled(bb.Min, bb.Max,
                                    fw::widget_color(fw::current_palette().hover_fill));
  }
  paint_cells(window->DrawList, bb.Min, cells, fonts);
  return r;
}

bool report_row_visible(float width) {
  return ImGui::IsRectVisible({fw::pt(width), fw::pt(kReportRowHeight)});
}

void report_skip_row(float width) {
  // Takes the space of a drawn row, so the scroll range does not depend on which rows are in
  // sight.
  ImGui::ItemSize(ImVec2{fw::pt(width), fw::pt(kReportRowHeight)});
}

void report_centred_weak_text(std::string_view text) {
  show_centred_hint(text, fw::font(fw::context().text_styles.body),
                    fw::widget_color(fw::current_palette().text_muted));
}

std::vector<ReportLap> shown_report_laps(const FrameContext& ctx, const Dataset& session,
                                         double cursor_time, bool add_best) {
  const fw::Palette& pal = frame_palette(ctx);
  const auto curve = [](fw::Color c) { return CurveColor{c.r, c.g, c.b, c.a}; };
  std::vector<ReportLap> laps =
      report_laps(ctx.laps, session_lap_count(ctx), ctx.min_lap_s, session, cursor_time,
                  ctx.compared, add_best, {curve(pal.cursor), curve(pal.plot_text)});
  // The hint is drawn here, so a caller can simply return on an empty list.
  if (laps.empty()) report_centred_weak_text(translate("Aucune donnée.", "No data."));
  return laps;
}

}  // namespace vexo
