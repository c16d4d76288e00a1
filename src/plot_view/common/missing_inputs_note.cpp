/*
 * Works out which curves of a plot window have a formula whose input channels the shown dataset
 * lacks, and paints one explanatory line for each over the plot. The painter rebuilds the list on
 * each call, so nothing is kept between frames and the lines go as soon as the inputs exist.
 */
#include "plot_view/common/missing_inputs_note.h"

#include <fmt/format.h>

#include <algorithm>

#include "VexoFramework/fonts.h"
#include "VexoFramework/localized_text.h"
#include "analysis/formula_inputs.h"

namespace vexo {

std::vector<std::string> missing_input_lines(const PlotWindow& w, const Dataset& data) {
  std::vector<std::string> lines;
  std::vector<std::size_t> seen;
  const auto add = [&](const PlotCurve& c) {
    // A curve can hold an index beyond this dataset's channels; it is skipped before anything is
    // looked up with it.
    if (c.channel >= data.channels.size()) return;
    if (std::find(seen.begin(), seen.end(), c.channel) != seen.end()) return;
    seen.push_back(c.channel);
    const Channel& ch = data.channels[c.channel];
    if (!ch.formula) return;
    const std::string note = missing_inputs_note(missing_formula_inputs(data, *ch.formula));
    if (!note.empty()) lines.push_back(fmt::format("{} — {}", ch.name, note));
  };
  for (const PlotCurve& c : w.xy_x_curves) add(c);
  for (const PlotCurve& c : w.curves) add(c);
  return lines;
}

void paint_missing_input_lines(const PlotWindow& w, const Dataset& data, const ImRect& rect) {
  const std::vector<std::string> lines = missing_input_lines(w, data);
  if (lines.empty()) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(rect.Min, rect.Max, true);
  const fw::FontId font = fw::medium_font(13);
  const float line_h = ImGui::GetFontSize() + 4.0f;
  float y = rect.GetCenter().y - line_h * 0.5f * static_cast<float>(lines.size() - 1);
  for (const std::string& line : lines) {
    fw::paint_localized_text(dl, {rect.GetCenter().x, y}, {fw::Align::Center, fw::Align::Center},
                             line, font, ImGui::GetColorU32(ImGuiCol_TextDisabled));
    y += line_h;
  }
  dl->PopClipRect();
}

}  // namespace vexo
