/*
 * Shows the alias list as editable entries, each with a target name and its candidate channels,
 * and reports edits to the caller. `show_alias_window` first drops held curves that no longer
 * apply, then draws `alias_editor`, which calls the header and candidate helpers for each entry. A
 * removal is noted by index, and the editor erases it after the rows concerned are drawn.
 * `changed` gathers the edits of the frame: the header and the editor raise it and do not clear
 * it.
 */
#include "app/dialogs/alias_window.h"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <string>
#include <string_view>

#include "VexoFramework/context.h"
#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "base/unicode.h"
#include "i18n/i18n.h"
#include "plot_view/common/channel_popups.h"
#include "plot_view/common/weak_text.h"
#include "session/dialogs/held_curves.h"

namespace vexo {

namespace {

// The resolution mark after the target field: nothing for a blank target.
void target_status(std::string_view target, const Dataset& session) {
  // Only the lookup uses the trimmed name; the text in the entry keeps its spaces.
  const std::string_view trimmed = unicode::trim(target);
  if (trimmed.empty()) return;
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  if (find_channel_exact(session, trimmed)) {
    fw::label(translate("résolu", "resolved"), fw::context().text_styles.body,
              fw::current_palette().cursor);
  } else {
    fw::weak_label(translate("— non résolu", "— unresolved"));
  }
}

}  // namespace

void alias_entry_header(std::size_t index, AliasConfig& entry,
                        std::optional<std::size_t>& remove_entry, bool& changed,
                        const Dataset& session) {
  // The index in the ID keeps the same-named button and field of two entries apart.
  ImGui::PushID(static_cast<int>(index));
  if (fw::icon_button(std::nullopt, "×").clicked) remove_entry = index;
  if (ImGui::IsItemHovered()) fw::tooltip(translate("Retirer l'entrée", "Remove entry"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(fw::pt(130));
  if (ImGui::InputText("##alias_target", &entry.target)) changed = true;
  target_status(entry.target, session);
  ImGui::PopID();
}

void alias_candidates_block(std::vector<AliasCandidate>& candidates,
                            std::optional<std::size_t>& remove_candidate, bool& changed,
                            const Dataset& session) {
  for (std::size_t j = 0; j < candidates.size(); ++j) {
    alias_candidate_row(candidates[j], j, remove_candidate, changed, session);
  }
  // The button has the same label under every entry, so the caller must push an ID of its own for
  // each entry before this call.
  if (fw::icon_button(std::nullopt, translate("+ canal équivalent", "+ equivalent channel"))
          .clicked) {
    candidates.push_back(AliasCandidate{.channel = {}, .scale = 1.0, .offset = 0.0});
  }
}

void alias_editor(const Dataset* session, std::vector<AliasConfig>& aliases, bool& changed) {
  if (!session) {
    ImGui::TextUnformatted(translate("Ouvrez d'abord un fichier.", "Open a file first."));
    return;
  }
  small_weak_wrapped(translate(
      "Si le canal cible n'existe pas dans le fichier, le premier équivalent présent est copié "
      "sous ce nom (valeur = pente × source + offset). gps_lat/gps_lng alimentent la carte "
      "GPS, acc_y/acc_x le diagramme G-G.",
      "If the target channel is missing from the file, the first matching equivalent is "
      "copied under that name (value = slope × source + offset). gps_lat/gps_lng feed the GPS "
      "map, acc_y/acc_x the G-G diagram."));
  ImGui::Separator();
  std::optional<std::size_t> remove_entry;
  for (std::size_t i = 0; i < aliases.size(); ++i) {
    AliasConfig& entry = aliases[i];
    alias_entry_header(i, entry, remove_entry, changed, *session);
    std::optional<std::size_t> remove_candidate;
    // The extra level keeps the candidate widgets out of the ID range of the header, which pushes
    // the same index.
    ImGui::PushID("alias_cands");
    ImGui::PushID(static_cast<int>(i));
    ImGui::Indent();
    alias_candidates_block(entry.candidates, remove_candidate, changed, *session);
    ImGui::Unindent();
    ImGui::PopID();
    ImGui::PopID();
    // One index is kept per entry and frame. Erasing it here touches only this entry's candidates,
    // so the outer loop is not disturbed.
    if (remove_candidate && *remove_candidate < entry.candidates.size()) {
      entry.candidates.erase(entry.candidates.begin() +
                             static_cast<std::ptrdiff_t>(*remove_candidate));
      changed = true;
    }
    ImGui::Separator();
  }
  // Erasing inside the loop would shift the entries still to be drawn: with A, B, C and B removed,
  // C moves from index 2 to 1.
  if (remove_entry && *remove_entry < aliases.size()) {
    aliases.erase(aliases.begin() + static_cast<std::ptrdiff_t>(*remove_entry));
    changed = true;
  }
  // The append waits until after the loop because growing the vector can move its elements and
  // leave `entry` dangling.
  if (fw::icon_button(std::nullopt, translate("+ Ajouter une entrée", "+ Add an entry")).clicked) {
    aliases.push_back(AliasConfig{});
  }
}

AliasWindowOutcome show_alias_window(DialogStates& dialogs, const LoadedSession& loaded,
                                     std::vector<AliasConfig>& aliases) {
  AliasGlossaryState& own = dialogs.alias_glossary;
  const Dataset* shown = shown_dataset(loaded);
  // This runs before the early return on the flag, so the curves are also dropped when the flag
  // was cleared elsewhere, no dataset is shown or its mark differs.
  if (!dialogs.aliases_open || !shown || held_session_mark(*shown) != own.held_session) {
    own.held_curves.clear();
  }
  AliasWindowOutcome outcome;
  if (!dialogs.aliases_open) return outcome;

  bool open = true;
  ImGui::SetNextWindowSize({fw::pt(560), 0}, ImGuiCond_FirstUseEver);
  if (fw::begin_dialog(translate("Alias de canaux", "Channel aliases"), &open)) {
    alias_editor(loaded.session ? &*loaded.session : nullptr, aliases, outcome.changed);
  }
  ImGui::End();
  dialogs.aliases_open = open;
  // Raised on the frame that closes the window; once the flag is cleared, a call returns the
  // default outcome.
  outcome.closed = !open;
  return outcome;
}

}  // namespace vexo
