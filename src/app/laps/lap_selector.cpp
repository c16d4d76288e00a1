/*
 * Draws the row of lap buttons and each lap's marker popup, and collects the user's actions in an
 * outcome instead of applying them. The row is measured first, because the scrolling child area
 * needs its size before any button is drawn. The texts built for measuring are reused for drawing,
 * so both passes agree on the widths. Selection and markers are looked up by lap index.
 */
#include "app/laps/lap_selector.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

// A selectable button: filled and outlined in the selection colours while selected, with
// no frame otherwise (only the hover fill).
fw::Response selectable_button(std::string_view text, bool selected) {
  fw::Response r;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return r;
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 size{lap_button_width(text), ImGui::GetFrameHeight()};
  // The ID comes from the text alone, so buttons that may share a text need an ID pushed around
  // them, as lap_selector does with the lap index.
  const ImGuiID id = window->GetID(text.data(), text.data() + text.size());
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  // The layout advances before the clipping test, so a button scrolled out of view still takes its
  // place and the scroll range stays right.
  ImGui::ItemSize(size, style.FramePadding.y);
  if (!ImGui::ItemAdd(bb, id)) return r;
  r = fw::button_response(bb, id);
  const fw::Visuals& v = fw::context().visuals;
  if (selected) {
    window->DrawList->AddRectFilled(bb.Min, bb.Max, fw::widget_color(v.selection_fill),
                                    style.FrameRounding);
    window->DrawList->AddRect(bb.Min, bb.Max, fw::widget_color(v.selection_outline),
                              style.FrameRounding, 0, fw::pt(1));
  } else if (r.hovered) {
    window->DrawList->AddRectFilled(bb.Min, bb.Max, fw::widget_color(v.hovered.fill),
                                    style.FrameRounding);
  }
  const ImVec2 ts = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  fw::draw_text(window->DrawList, ImGui::GetFont(), bb.GetCenter() - ts * 0.5f,
                fw::widget_color(fw::current_palette().text), text);
  return r;
}

// Leaves out anything after "##", as ImGui::Button does when it sizes itself; lap_button_width
// measures the whole text.
float plain_button_width(const char* text) {
  return ImGui::CalcTextSize(text, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
}

}  // namespace

float lap_button_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x +
         ImGui::GetStyle().FramePadding.x * 2;
}

void lap_marker_menu(std::uint8_t current, std::size_t lap,
                     std::optional<LapMarkerChange>& change) {
  fw::label(translate("Marqueur", "Marker"), fw::context().text_styles.small,
            fw::current_palette().text);
  constexpr std::array<LapMarker, 4> kMarkers = {LapMarker::In, LapMarker::Out, LapMarker::Lap,
                                                 LapMarker::Best};
  for (LapMarker m : kMarkers) {
    const auto byte = static_cast<std::uint8_t>(m);
    // The text is dereferenced unchecked, so lap_marker_text must give one for each marker listed
    // above. Clicking the current marker reports a change too.
    if (selectable_button(*lap_marker_text(byte), byte == current).clicked) {
      change = LapMarkerChange{lap, byte};
      ImGui::CloseCurrentPopup();
    }
  }
  if (current != kNoLapMarker && ImGui::Button(translate("Aucun", "None"))) {
    change = LapMarkerChange{lap, kNoLapMarker};
    ImGui::CloseCurrentPopup();
  }
}

LapSelectorOutcome lap_selector(std::span<const Lap> laps, std::span<const std::size_t> selected,
                                std::span<const std::uint8_t> marks) {
  LapSelectorOutcome out;
  const ImGuiStyle& style = ImGui::GetStyle();
  std::vector<std::string> texts;
  texts.reserve(laps.size());
  float row_width = 0;
  for (std::size_t i = 0; i < laps.size(); ++i) {
    texts.push_back(lap_button_text(laps[i], laps.size(), lap_marker_at(marks, i)));
    row_width += lap_button_width(texts.back()) + style.ItemSpacing.x;
  }
  const char* all_text = translate("Tout", "All");
  if (!selected.empty()) row_width += plain_button_width(all_text) + style.ItemSpacing.x;
  // Each item added one spacing, which is one too many for the row: three 40-pixel buttons spaced
  // by 8 give 144, less 8, so 136. With no items the result would be negative, hence the floor at
  // 0.
  row_width = std::max(row_width - style.ItemSpacing.x, 0.0f);

  // The area is as wide as the row when it fits; past that it scrolls, and the scroll bar
  // below the buttons makes it taller rather than covering them.
  const float room = std::max(ImGui::GetContentRegionAvail().x - fw::pt(4), 1.0f);
  const bool scrolls = row_width > room;
  // The width stays at 1 or more because ImGui reads a child size of 0 as "take the remaining
  // space". A 420-pixel row with room for 300 gives an area 300 wide, taller by the scroll bar.
  const ImVec2 area{std::min(std::max(row_width, 1.0f), room),
                    ImGui::GetFrameHeight() + (scrolls ? style.ScrollbarSize : 0.0f)};
  // No inner margin: the buttons line up with the rest of the bar and fill the area exactly.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  const bool visible =
      ImGui::BeginChild("lap_selector", area, false, ImGuiWindowFlags_HorizontalScrollbar);
  // Popped as soon as the child has begun, so that the marker popups opened inside it keep their
  // normal padding.
  ImGui::PopStyleVar();
  if (visible) {
    for (std::size_t i = 0; i < laps.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (i > 0) ImGui::SameLine();
      const bool chosen = std::find(selected.begin(), selected.end(), i) != selected.end();
      if (selectable_button(texts[i], chosen).clicked) out.click = ToggleLap{i};
      // Refers to the last item, so it must directly follow the lap's button. The pushed index
      // gives each lap its own popup under the same name.
      ImGui::OpenPopupOnItemClick("lap_marker", ImGuiPopupFlags_MouseButtonRight);
      if (ImGui::BeginPopup("lap_marker")) {
        lap_marker_menu(lap_marker_at(marks, i), i, out.marker_change);
        ImGui::EndPopup();
      }
      ImGui::PopID();
    }
    if (!selected.empty()) {
      // Without laps this button comes first, and there is no item to continue the line from.
      if (!laps.empty()) ImGui::SameLine();
      if (ImGui::Button(all_text)) out.click = ShowAllLaps{};
      if (ImGui::IsItemHovered()) {
        fw::tooltip(translate("Afficher tout le fichier (désélectionner)",
                              "Show the whole file (deselect)"));
      }
    }
  }
  // ImGui requires this call even when BeginChild returned false.
  ImGui::EndChild();
  return out;
}

}  // namespace vexo
