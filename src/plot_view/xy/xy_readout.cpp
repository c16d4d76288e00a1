/*
 * Builds the text lines of the X and Y values at the cursor sample, then paints them right-aligned
 * over the plot and turns a click on a Y line into a selection. Building is kept apart from
 * painting, and the two share one order: the X line first, then the Y curves by index. The click
 * code relies on that order to get from a line back to its curve.
 */
#include "plot_view/xy/xy_readout.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include "VexoFramework/color.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"

namespace vexo {
namespace {

constexpr fw::FontId kReadoutFont{12.5f, fw::Family::Monospace};
constexpr float kLineStep = 17.0f;

// A selected curve with a second-degree fit reads like "▶ name = 2.346  (BF°2)". An empty
// selection equals no index, so no line then gets the arrow.
std::string y_line_text(const PlotWindow& window, const Dataset& session, std::size_t j,
                        std::optional<std::size_t> index) {
  const PlotCurve& c = window.curves[j];
  std::string text = window.selected_curve == j ? "▶ " : "";
  text += curve_label(session, c);
  text += " = ";
  text += localize_numbers(xy_readout_value(xy_samples(c, session), index));
  if (c.fit_coeffs) text += fmt::format("  (BF°{})", c.fit_degree);
  return text;
}

// The region of Y line j, salted with the window id.
ImGuiID readout_line_id(std::uint64_t window_id, std::size_t j) {
  ImGui::PushID("xy_readout");
  ImGui::PushID(static_cast<int>(window_id));
  const ImGuiID id = ImGui::GetCurrentWindow()->GetID(static_cast<int>(j));
  ImGui::PopID();
  ImGui::PopID();
  return id;
}

}  // namespace

std::string xy_readout_value(std::span<const double> series, std::optional<std::size_t> index) {
  // The index is tested before it is used, as the series may be shorter than the cursor's
  // position. A value of 2.34567 gives "2.346".
  if (!index || *index >= series.size() || std::isnan(series[*index])) return "NaN";
  return fmt::format("{:.3f}", series[*index]);
}

void xy_readout_lines(const PlotWindow& window, const Dataset& session,
                      std::optional<std::size_t> index, std::vector<XyReadoutLine>& out) {
  // Cleared before the early return, so a window without an X curve yields no lines, Y curves
  // included, rather than those of an earlier call.
  out.clear();
  if (window.xy_x_curves.empty()) return;
  const PlotCurve& x = window.xy_x_curves.front();
  out.push_back({localize_numbers(curve_label(session, x) + " = " +
                                  xy_readout_value(xy_samples(x, session), index)),
                 x.color, false, false, x.absent_channel.has_value()});
  for (std::size_t j = 0; j < window.curves.size(); ++j) {
    const PlotCurve& c = window.curves[j];
    const bool other_than_single = window.single_curve && *window.single_curve != j;
    out.push_back({y_line_text(window, session, j, index), c.color, c.hidden || other_than_single,
                   window.selected_curve == j, c.absent_channel.has_value()});
  }
}

void paint_xy_readout(XyFrame& f) {
  std::vector<XyReadoutLine> lines;
  xy_readout_lines(f.w, f.data, f.cursor_index, lines);
  const ImRect& pr = f.r.plot_rect;
  ImFont* font = fw::font(kReadoutFont);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(pr.Min, pr.Max, true);
  std::optional<std::size_t> clicked;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const XyReadoutLine& line = lines[k];
    const ImVec2 size = fw::text_size(font, line.text);
    const float top = pr.Min.y + 6.0f + kLineStep * static_cast<float>(k);
    const ImRect rect({pr.Max.x - 8.0f - size.x, top}, {pr.Max.x - 8.0f, top + size.y});
    const ImU32 colour = fw::to_im_u32(
        line.absent ? f.palette.text_muted
                    : fw::Color{line.color.r, line.color.g, line.color.b, line.color.a});
    fw::draw_text(dl, font, rect.Min, colour, line.text);
    if (line.struck) {
      const float mid = top + size.y * 0.5f;
      dl->AddLine({rect.Min.x, mid}, {rect.Max.x, mid}, colour, 1.0f);
    }
    if (line.selected) dl->AddLine({rect.Min.x, rect.Max.y}, rect.Max, colour, 1.0f);
    if (k == 0) continue;  // the X line is no click target
    const std::size_t j = k - 1;
    const ImGuiID id = readout_line_id(f.w.id, j);
    // The text is already painted here; a line that ImGui reports as clipped only loses its click
    // handling.
    if (!ImGui::ItemAdd(rect, id)) continue;
    bool hovered = false, held = false;
    if (ImGui::ButtonBehavior(rect, id, &hovered, &held)) clicked = j;
  }
  dl->PopClipRect();
  // Applied after the loop, so all lines of this frame are drawn from one selection. Clicking the
  // selected curve clears the selection.
  if (clicked) {
    f.w.selected_curve =
        f.w.selected_curve == *clicked ? std::nullopt : std::optional<std::size_t>(*clicked);
  }
}

}  // namespace vexo
