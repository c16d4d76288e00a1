/*
 * Lays out and draws the controls of one compared entry, and turns each interaction into a request
 * appended to or set in the caller's actions; the entries themselves are only read. The width
 * function adds up the same pieces that the drawing function places, so a change to one has to be
 * made in the other. Entry 0 is the alignment reference and gets a text mark where the others get
 * an alignment button. The delta reference control exists only for entries that carry a lap.
 */
#include "app/comparison/selection_offset_row.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

#include "VexoFramework/context.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "i18n/i18n.h"
#include "plot_view/common/drag_value.h"

namespace vexo {
namespace {

constexpr float kSwatchSize = 12.0f;  // points
constexpr float kSwatchRadius = 5.0f;
constexpr float kIconSize = 14.0f;
// Divided below by the pixels in one point, so the feel does not depend on the display scale: at
// two pixels per point each pixel counts 0.005 s, and 100 points still make 1 s.
constexpr double kOffsetSpeed = 0.01;  // s per point dragged
constexpr float kOffsetFieldWidth = 72.0f;

ImU32 im_colour(const CurveColor& c) {
  return IM_COL32(c.r, c.g, c.b, c.a);
}

void offset_row_tooltip(const char* text) {
  fw::item_tooltip(text);
}

void colour_swatch(const CurveColor& colour) {
  ImGui::Dummy(fw::pt(kSwatchSize, kSwatchSize));
  // The dummy has already reserved the space, so a row scrolled out of view keeps its layout and
  // merely skips the drawing.
  if (!ImGui::IsItemVisible()) return;
  const ImVec2 centre = ImGui::GetItemRectMin() + ImGui::GetItemRectSize() * 0.5f;
  ImGui::GetWindowDrawList()->AddCircleFilled(centre, fw::pt(kSwatchRadius), im_colour(colour));
}

// An icon button drawn pressed while `selected`, shaped like ImGui's own buttons.
bool icon_toggle(const char* id, std::string_view icon, bool selected) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  const ImGuiStyle& style = ImGui::GetStyle();
  fw::Image img = fw::icon_image(icon, kIconSize, fw::current_palette().icon);
  img.tint = fw::widget_color(fw::current_palette().icon);
  const ImVec2 size = img.size + style.FramePadding * 2.0f;
  const ImGuiID gid = window->GetID(id);
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  // The layout has to advance before the item is registered: a clipped button still takes its
  // place on the line, then leaves at the next test without drawing or reacting.
  ImGui::ItemSize(size, style.FramePadding.y);
  if (!ImGui::ItemAdd(bb, gid)) return false;
  bool hovered = false;
  bool held = false;
  const bool pressed = ImGui::ButtonBehavior(bb, gid, &hovered, &held);
  // The toggle looks pressed while selected, and also while the mouse holds it down over its own
  // area; dragging off the button with the mouse down drops that look.
  const ImGuiCol fill = selected || (held && hovered) ? ImGuiCol_ButtonActive
                        : hovered                     ? ImGuiCol_ButtonHovered
                                                      : ImGuiCol_Button;
  ImGui::RenderFrame(bb.Min, bb.Max, ImGui::GetColorU32(fill), true, style.FrameRounding);
  fw::draw_image(window->DrawList, img, bb.Min + style.FramePadding);
  return pressed;
}

// The choice must hold a lap of its own: without that test, two empty laps of the same source
// would compare equal and an entry with no lap would count as the reference.
bool names_lap(const std::optional<DeltaRefChoice>& choice, const ComparedEntry& entry) {
  return choice && choice->source == entry.source && choice->lap && choice->lap == entry.lap;
}

constexpr const char* kDeltaRefText = "Δréf";

// The alignment reference's "réf" mark, in place of the alignment button.
fw::FontId ref_mark_font() {
  return fw::semibold_font(fw::context().text_styles.small.size);
}

}  // namespace

// At one pixel per point, with a spacing of 8 and a horizontal padding of 4, an icon button is 14
// + 8 = 22 wide. An entry other than the first, without a lap, then takes 12 + 8 + 72 + 8 + 22 + 8
// + 22 = 152.
float selection_time_offset_row_width(std::size_t p, const ComparedEntry& entry) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float gap = style.ItemSpacing.x;
  const float icon = fw::pt(kIconSize) + style.FramePadding.x * 2.0f;
  float width = fw::pt(kSwatchSize) + gap + fw::pt(kOffsetFieldWidth) + gap + icon + gap;
  if (p != 0) {
    width += icon;
  } else {
    // Measured with the mark's own semibold font rather than the current one, since that is the
    // font the row draws it with.
    ImFont* mark = fw::font(ref_mark_font());
    width += mark->CalcTextSizeA(mark->FontSize, FLT_MAX, 0.0f, translate("réf", "ref")).x;
  }
  if (entry.lap) width += gap + ImGui::CalcTextSize(kDeltaRefText).x;
  return width;
}

void selection_time_offset_row(std::size_t p, std::span<const ComparedEntry> entries,
                               std::optional<std::size_t> drag_at_start,
                               const std::optional<DeltaRefChoice>& choice_at_start,
                               ComparisonActions& actions) {
  if (p >= entries.size()) return;
  const ComparedEntry& entry = entries[p];
  ImGui::PushID("selection_offset");
  // Every row uses the same widget names, such as "##offset", so the entry's index keeps their
  // ImGui identities apart. Both pushes are undone at the end of the row.
  ImGui::PushID(static_cast<int>(p));

  colour_swatch(entry.colour);

  ImGui::SameLine();
  // The field edits a copy. The entry stays as it was, and an edit is requested only if the value
  // really differs from the stored one.
  double offset = entry.time_offset;
  // The shared drag field writes the number in the user's language; it keeps the dragged
  // value unrounded, so a drag of a few points is not lost to the shown decimals.
  if (drag_value("##offset", offset,
                 DragOptions{.speed = kOffsetSpeed / fw::pt(1.0f),
                             .suffix = " s",
                             .decimals = 3,
                             .trim_zeros = true,
                             .width = kOffsetFieldWidth}) &&
      offset != entry.time_offset) {
    actions.offset_edits.emplace_back(p, offset);
  }
  offset_row_tooltip(translate("Décalage temporel de cette sélection (tous canaux)",
                               "Time offset of this selection (all channels)"));

  ImGui::SameLine();
  // An empty optional equals no index, so without an entry being dragged every toggle is drawn
  // released.
  const bool dragging = drag_at_start == p;
  if (icon_toggle("##mouse_offset", "move-horizontal", dragging)) {
    // The request carries the opposite of the state at the start of the frame: a click on the
    // active entry asks to stop, a click on another asks to start with that one.
    actions.drag_entry = DragEntryRequest{!dragging, p};
  }
  offset_row_tooltip(
      translate("Décaler à la souris : glisser horizontalement dans une fenêtre temps",
                "Offset with the mouse: drag horizontally in a time window"));

  ImGui::SameLine();
  if (p != 0) {
    // Alignment is a one-shot request rather than a mode, hence a toggle that is never shown
    // selected.
    if (icon_toggle("##align", "crosshair", false)) actions.alignment_requests.push_back(p);
    offset_row_tooltip(translate(
        "Recalage automatique (moindres carrés) sur la référence, d'après les canaux affichés",
        "Automatic least-squares alignment onto the reference, using the displayed channels"));
  } else {
    ImGui::AlignTextToFramePadding();
    fw::label(translate("réf", "ref"), ref_mark_font(),
              fw::Color{entry.colour.r, entry.colour.g, entry.colour.b, entry.colour.a});
    offset_row_tooltip(translate("Référence du recalage (1ʳᵉ sélection cochée)",
                                 "Alignment reference (first checked selection)"));
  }

  if (entry.lap) {
    ImGui::SameLine();
    const bool chosen = names_lap(choice_at_start, entry);
    // The highlight follows the frame-start choice, so a click recorded here does not alter what
    // later rows of the same frame show.
    if (ImGui::Selectable(kDeltaRefText, chosen, 0, ImGui::CalcTextSize(kDeltaRefText))) {
      actions.new_delta_reference = std::make_pair(entry.source, *entry.lap);
    }
    offset_row_tooltip(chosen
                           ? translate("Référence des écarts : son delta vaut zéro, les autres se "
                                       "mesurent par rapport à elle.",
                                       "Delta reference: its own delta reads zero, the others are "
                                       "measured against it.")
                           : translate("Prendre ce tour comme référence des écarts.",
                                       "Take this lap as the delta reference."));
  }

  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace vexo
