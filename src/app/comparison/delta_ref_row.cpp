/*
 * Draws a label and then one selectable text per entry of a fixed table, which ties each delta
 * mode to its French and English wording. The table's order is the display order. A click writes
 * straight into the caller's `mode`, and the highlight comes from comparing that same variable, so
 * no other state is kept.
 */
#include "app/comparison/delta_ref_row.h"

#include <imgui.h>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

struct ModeChoice {
  DeltaRefMode mode;
  const char* fr;
  const char* en;
  const char* hover_fr;
  const char* hover_en;
};

constexpr ModeChoice kChoices[] = {
    {DeltaRefMode::Fastest, "le plus rapide", "fastest",
     "Écarts mesurés face au tour le plus rapide des sélections : où ai-je perdu ?",
     "Deltas measured against the fastest selected lap: where did I lose?"},
    {DeltaRefMode::First, "le premier", "first",
     "Écarts mesurés face à la première sélection cochée : qu'ai-je changé depuis ?",
     "Deltas measured against the first ticked selection: what changed since?"},
    {DeltaRefMode::Chosen, "au choix", "chosen",
     "Écarts mesurés face au tour que vous désignez : cliquez le « Δréf » de la sélection "
     "voulue, dans la liste ci-dessous.",
     "Deltas measured against the lap you designate: click the “Δref” of the wanted "
     "selection, in the list below."},
};

}  // namespace

void delta_ref_mode_row(DeltaRefMode& mode) {
  ImGui::AlignTextToFramePadding();
  fw::label(translate("Écarts vs", "Delta vs"), fw::context().text_styles.small,
            fw::current_palette().text);
  // The choices flow onto the next line rather than run past a narrow panel's edge.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  for (const ModeChoice& choice : kChoices) {
    const char* text = translate(choice.fr, choice.en);
    const float text_width = ImGui::CalcTextSize(text).x;
    // The last item is the label at first, then the previous choice. With an edge at 300, an item
    // ending at 220 and a spacing of 8, a text of 60 ends at 288 and stays; one of 80 would reach
    // 308 and wraps.
    if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + text_width <= right)
      ImGui::SameLine();
    ImGui::PushID(static_cast<int>(choice.mode));
    // The explicit size keeps the selectable as narrow as its text; a zero width would stretch it
    // across the rest of the line.
    if (ImGui::Selectable(text, mode == choice.mode, 0, ImGui::CalcTextSize(text))) {
      mode = choice.mode;
    }
    if (ImGui::IsItemHovered()) fw::tooltip(translate(choice.hover_fr, choice.hover_en));
    ImGui::PopID();
  }
}

}  // namespace vexo
