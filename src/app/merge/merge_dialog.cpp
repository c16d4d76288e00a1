/*
 * Draws the merge window's contents and turns clicks into requests. merge_dialog_body draws the
 * grid, where merge_grid_rows hands each entry's last cell to merge_alignment_cell, then the
 * buttons, and greys out what must not be touched while a merge runs. Names and offsets are
 * written straight into the entries, but a removal or a clock shift is only noted, so the list
 * keeps its length while its rows are being drawn.
 */
#include "app/merge/merge_dialog.h"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/ui/icon_text_button.h"
#include "i18n/i18n.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/common/weak_text.h"

namespace vexo {

namespace {

void text(std::string_view shown) {
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
}

// Hover text that shows over a greyed-out button too.
void hover_text_even_disabled(const char* shown) {
  // Asks about the item drawn last, so the call has to follow its button directly.
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  fw::tooltip(shown);
}

}  // namespace

void merge_alignment_cell(std::size_t index, MergeEntry& entry, std::optional<double> base_clock,
                          MergeDialogRequests& requests) {
  const std::optional<double> clock = merge_clock(entry.dataset);
  // Tests presence, not value: a clock of 0.0 still counts. With either clock absent the row falls
  // back to the manual offset.
  if (base_clock && clock) {
    // Positive when the entry's clock is ahead: base 1000 and entry 4600 give 3600.
    const double gap = *clock - *base_clock;
    ImGui::AlignTextToFramePadding();
    text(utc_auto_text(gap));
    if (const auto hours = time_zone_correction_h(gap)) {
      ImGui::SameLine();
      if (icon_text_button("clock", zone_shift_text(*hours), "zone_shift"))
        requests.shift_clock = std::pair{index, *hours};
      hover_text(
          translate("L'écart vaut un fuseau horaire : corriger l'horloge de cette source "
                    "pour la ramener sur le fichier courant",
                    "The gap is exactly a time zone: shift this source's clock back onto "
                    "the current file"));
    }
  } else {
    ImGui::AlignTextToFramePadding();
    text(translate("décalage (s)", "offset (s)"));
    ImGui::SameLine();
    // Edits the entry in place, with limits of a million either way. The label is the same from
    // row to row, and the id pushed by merge_grid_rows tells the fields apart.
    drag_value("offset", entry.offset_s,
               {.speed = 0.1, .min = -1'000'000.0, .max = 1'000'000.0, .decimals = 1});
  }
  ImGui::SameLine();
  // The index is noted rather than the entry erased, because merge_grid_rows still holds a
  // reference into the list and goes on looping over it.
  if (fw::icon_only_button("trash-2", fw::current_palette().icon).clicked) requests.remove = index;
}

void merge_grid_rows(std::string_view base_label, std::optional<double> base_clock,
                     std::vector<MergeEntry>& entries, MergeDialogRequests& requests) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  text("Base");
  ImGui::TableNextColumn();
  text(base_label);
  ImGui::TableNextColumn();
  text(base_clock ? translate("horloge UTC ✔", "UTC clock ✔") : translate("pas d'UTC", "no UTC"));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    MergeEntry& entry = entries[i];
    // Ids follow the position, so after a removal the rows below take over the ids of those before
    // them.
    ImGui::PushID(static_cast<int>(i));
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(fw::pt(120));
    ImGui::InputTextWithHint("##name", translate("préfixe", "prefix"), &entry.name);
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    text(entry.file_name);
    ImGui::TableNextColumn();
    merge_alignment_cell(i, entry, base_clock, requests);
    ImGui::PopID();
  }
}

void merge_dialog_buttons(bool has_sources, bool merging, MergeDialogRequests& requests) {
  ImGui::BeginDisabled(merging);
  if (icon_text_button("plus", translate("Ajouter un fichier…", "Add a file…"), "merge_add"))
    requests.add = true;
  ImGui::EndDisabled();
  ImGui::SameLine();
  const bool merge_enabled = has_sources && !merging;
  ImGui::BeginDisabled(!merge_enabled);
  const bool merge = icon_text_button("merge", translate("Fusionner", "Merge"), "merge_run");
  ImGui::EndDisabled();
  hover_text_even_disabled(
      translate("Remplace le fichier courant par la fusion (à enregistrer ensuite en V3D)",
                "Replaces the current file with the merge (save it as V3D afterwards)"));
  // The condition is tested again with the click, so no merge request leaves here without sources
  // or during a running merge.
  if (merge && merge_enabled) requests.merge = true;
  ImGui::SameLine();
  if (ImGui::Button(translate("Fermer##merge_close", "Close##merge_close"))) requests.close = true;
}

void merge_dialog_body(const MergeDialogView& view, std::vector<MergeEntry>& entries,
                       MergeDialogRequests& requests) {
  ImGui::PushTextWrapPos(0.0f);
  text(translate(
      "Réunit plusieurs sources sur une timeline commune. Chaque canal garde sa cadence ; les "
      "noms sont préfixés par la source. Alignement : automatique par horodatage UTC quand il "
      "existe, sinon décalage manuel.",
      "Combines several sources onto a common timeline. Each channel keeps its rate; names are "
      "prefixed by their source. Alignment: automatic by UTC timestamp when available, otherwise "
      "a manual offset."));
  ImGui::PopTextWrapPos();
  ImGui::Spacing();

  // The list being merged stays as it is shown until the merge has ended.
  const bool merging = view.merging.has_value();
  // Presence of a progress value decides, so a merge that has just begun, at 0.0, already locks
  // the grid. The buttons stay outside this block, since Close must work during a merge.
  ImGui::BeginDisabled(merging);
  // Half the spacing on each side of a cell: 12 points between columns, 6 between rows.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {fw::pt(6), fw::pt(3)});
  if (ImGui::BeginTable("merge_grid", 3, ImGuiTableFlags_SizingFixedFit)) {
    merge_grid_rows(view.base_label, view.base_clock, entries, requests);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::EndDisabled();
  ImGui::Spacing();

  merge_dialog_buttons(!entries.empty(), merging, requests);
  if (merging) {
    // The clamp keeps the bar within its ends, 1.02 showing as full; a width of -FLT_MIN stretches
    // it to the right edge.
    ImGui::ProgressBar(static_cast<float>(std::clamp(*view.merging, 0.0, 1.0)), {-FLT_MIN, 0.0f},
                       translate("Fusion en cours…", "Merging…"));
  }
  if (!entries.empty()) {
    small_weak_wrapped(
        translate("Après fusion : Fichier → Sauver fichier V3D pour conserver le tout.",
                  "After merging: File → Save V3D file to keep everything."));
  }
}

}  // namespace vexo
