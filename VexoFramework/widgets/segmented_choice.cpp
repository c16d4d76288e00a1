/*
 * Lays out one row of exclusive buttons inside a shared border and writes the clicked option's
 * value back to the caller. The sizes are measured first, the whole control is reserved as one
 * block, and the buttons are then placed by hand inside it. The width query uses the same
 * measuring helpers, so its answer agrees with what is drawn.
 */
#include "VexoFramework/widgets/segmented_choice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo::fw {

namespace {

// In points; pt() scales them where they are used.
constexpr float kMargin = 2, kGap = 2;

ImFont* segment_font() {
  return font(mono_medium_font(12.5f));
}

// Each option's button, as wide as its text with the frame's padding and at least 24 high.
ImVec2 segment_size(ImFont* f, const SegmentOption& o) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 ts = text_size(f, o.text);
  return {ts.x + style.FramePadding.x * 2, std::max(pt(24), ts.y + style.FramePadding.y * 2)};
}

// The buttons side by side with their gaps, without the outer margin.
float inner_width(std::span<const ImVec2> sizes) {
  float w = 0;
  for (const ImVec2& s : sizes) w += s.x;
  // There is one gap fewer than there are buttons, and the test for empty keeps the unsigned
  // size() - 1 from wrapping around. Buttons of 40 and 50 give 90 + 2 = 92, and the outer margins
  // make it 96.
  if (!sizes.empty()) w += pt(kGap) * static_cast<float>(sizes.size() - 1);
  return w;
}

}  // namespace

float segmented_choice_width(std::span<const SegmentOption> options) {
  ImFont* f = segment_font();
  std::vector<ImVec2> sizes;
  for (const SegmentOption& o : options) sizes.push_back(segment_size(f, o));
  return inner_width(sizes) + pt(kMargin) * 2;
}

bool segmented_choice(std::string_view id, std::uint8_t& value,
                      std::span<const SegmentOption> options) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  const Palette& pal = current_palette();
  ImFont* f = segment_font();
  const float margin = pt(kMargin), gap = pt(kGap), rounding = pt(4);

  std::vector<ImVec2> sizes;
  sizes.reserve(options.size());
  float inner_h = 0;
  for (const SegmentOption& o : options) {
    sizes.push_back(segment_size(f, o));
    // The buttons share the height of the tallest one.
    inner_h = std::max(inner_h, sizes.back().y);
  }
  const float inner_w = inner_width(sizes);
  const ImVec2 origin = window->DC.CursorPos;
  const ImVec2 total{inner_w + margin * 2, inner_h + margin * 2};
  // Moves the layout cursor once for the whole control; the buttons below only call ItemAdd and do
  // not move it again.
  ImGui::ItemSize(total);
  window->DrawList->AddRect(origin, origin + total, widget_color(pal.border), rounding, 0, pt(1));

  // The highlight shows the value as the frame began, so a click shows from the next frame.
  const std::uint8_t shown = value;
  bool changed = false;
  ImGui::PushID(id.data(), id.data() + id.size());
  float x = origin.x + margin;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const SegmentOption& o = options[i];
    const ImRect bb({x, origin.y + margin}, {x + sizes[i].x, origin.y + margin + inner_h});
    // Advanced before the clipping test, so a skipped button still leaves its place to the next
    // one.
    x += sizes[i].x + gap;
    const ImGuiID id = window->GetID(static_cast<int>(i));
    if (!ImGui::ItemAdd(bb, id)) continue;
    const Response r = button_response(bb, id);
    // Clicking the option already chosen reports no change.
    if (r.clicked && o.value != value) {
      value = o.value;
      changed = true;
    }
    // Compared by value, so two options with the same value would both be highlighted.
    const bool selected = o.value == shown;
    if (selected)
      window->DrawList->AddRectFilled(bb.Min, bb.Max, widget_color(pal.accent_tint), rounding);
    const ImVec2 ts = text_size(f, o.text);
    draw_text(window->DrawList, f, bb.GetCenter() - ts * 0.5f,
              widget_color(selected ? pal.text : pal.text_muted), o.text);
  }
  ImGui::PopID();
  return changed;
}

bool segmented_choice(std::uint8_t& value, std::span<const SegmentOption> options) {
  std::string id = "vexo_segmented";
  for (const SegmentOption& o : options) {
    // The separator keeps different splits of the same letters apart. As the texts are in the
    // current language, the id changes with it.
    id += '\x1f';
    id += o.text;
  }
  return segmented_choice(id, value, options);
}

}  // namespace vexo::fw
