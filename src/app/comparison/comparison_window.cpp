/*
 * Draws the comparison panel from top to bottom and returns what the user asked for. The heading,
 * the delta reference mode and the deltas button come first, then the file list in a scrolling
 * child region. The list fills the same actions object as the button, and the file dialog is asked
 * last, once the region is closed.
 */
#include "app/comparison/comparison_window.h"

#include <imgui.h>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/comparison/compared_file_dialog.h"
#include "app/comparison/comparison_actions.h"
#include "app/comparison/comparison_file_list.h"
#include "app/comparison/delta_ref_row.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

void small_dimmed(const char* text) {
  ImGui::PushFont(fw::font(fw::context().text_styles.small));
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(fw::current_palette().text_muted));
  ImGui::TextWrapped("%s", text);
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

// The session is tested first because the channel search dereferences it.
bool has_delta_channel(const LoadedSession& loaded) {
  return loaded.session && find_channel_exact(*loaded.session, "delta_t");
}

// True when the deltas window was asked for.
bool deltas_button(bool enabled) {
  ImGui::BeginDisabled(!enabled);
  const bool clicked =
      fw::icon_button("chart-line", translate("Voir les écarts", "Show the deltas")).clicked;
  ImGui::EndDisabled();
  // Hover is tested with the disabled flag so that the explanation also appears while the button
  // cannot be pressed.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    fw::tooltip(
        translate("Ouvre une fenêtre sur « delta_t » et « delta_gps » : une courbe par "
                  "sélection, dans sa couleur, la référence à zéro.",
                  "Opens a window on delta_t and delta_gps: one curve per selection, in "
                  "its colour, the reference at zero."));
  }
  return clicked && enabled;
}

}  // namespace

ComparisonActions show_comparison_window(const LoadedSession& loaded, Comparison& compare,
                                         fw::FileDialogs* dialogs) {
  ImGui::Dummy({0, fw::pt(4)});
  fw::label(translate("Comparaison", "Comparison"), fw::context().text_styles.heading,
            fw::current_palette().text);
  small_dimmed(translate(
      "Cochez des fichiers ou des tours : chacun est tracé dans sa couleur, aligné au départ.",
      "Tick files or laps: each is drawn in its own colour, aligned at start."));
  delta_ref_mode_row(compare.delta_ref_mode);
  // Read once, so the button and the hint below it agree: with the channel, the button is enabled
  // and the hint explains how to plot it; without it, the hint asks for a tick.
  const bool deltas = has_delta_channel(loaded);
  ComparisonActions actions;
  actions.show_deltas = deltas_button(deltas);
  small_dimmed(deltas ? translate("Canaux “delta_t” et “delta_gps” à jour : ajoutez-les à une "
                                  "fenêtre pour lire l'écart, en secondes.",
                                  "Channels delta_t and delta_gps are up to date: add them to a "
                                  "window to read the gap, in seconds.")
                      : translate("Cochez au moins un tour : les écarts se calculent alors tout "
                                  "seuls.",
                                  "Tick at least one lap: the deltas are then computed on their "
                                  "own."));
  ImGui::Separator();

  // Copies rather than references, so every row of the frame is drawn against the same drag entry
  // and reference.
  const ComparisonFrameStart start{compare.offset_drag_entry, compare.delta_ref_choice};
  if (ImGui::BeginChild("cmp_list", {0, 0}, false)) {
    comparison_file_list(comparison_file_rows(loaded, compare), actions, loaded, compare, start);
  }
  // ImGui requires this call whatever `BeginChild` returned, so it stays outside the condition.
  ImGui::EndChild();

  // A cancelled dialog leaves `file_to_add` empty, and that field, not `add_file`, is what
  // applying the actions looks at.
  if (actions.add_file) actions.file_to_add = ask_compared_file(dialogs);
  return actions;
}

}  // namespace vexo
