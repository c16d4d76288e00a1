/*
 * Draws the dialog that lists the saved circuits, saves the current one and manages the split
 * lines. Library, session and view are read as const; each button sets a field of a
 * CircuitsRequests that goes back to the caller, which has to carry it out. Only two things are
 * written directly, both in DialogStates: the name being typed and whether the window is open.
 */
#include "app/circuits/circuits_window.h"

#include <fmt/format.h>
#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/row_flow.h"
#include "i18n/i18n.h"
#include "session/circuits/circuits_actions.h"
#include "session/shell/shell_helpers.h"

namespace vexo {

namespace {

// Passing both ends lets a slice without a terminating null be drawn. As no format string is
// involved, a percent sign in a circuit's name appears as it is.
void text_line(std::string_view text) {
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// A note wrapped at the window's edge, which a narrow window would otherwise cut.
void wrapped_line(std::string_view text) {
  ImGui::PushTextWrapPos(0.0f);
  text_line(text);
  ImGui::PopTextWrapPos();
}

// Requests name a circuit by its position in library.circuits, so they hold only until that list
// changes. Deleting through a request also keeps the list unchanged while this loop walks it.
void library_list(const Library& library, CircuitsRequests& requests) {
  if (library.circuits.empty()) {
    text_line(translate("(aucun circuit enregistré)", "(no circuit saved yet)"));
    return;
  }
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row_h = fw::pt(26) + style.ItemSpacing.y;
  // The list grows with its content up to 200 points, then scrolls. With a spacing of 4 and a
  // padding of 8, three circuits take 3 × 30 + 8 = 98, while seven would take 218 and are held at
  // 200.
  const float height = std::min(
      fw::pt(200), static_cast<float>(library.circuits.size()) * row_h + style.WindowPadding.y);
  if (ImGui::BeginChild("vexo_circuit_list", {0, height}, false)) {
    for (std::size_t i = 0; i < library.circuits.size(); ++i) {
      // The buttons look the same on every row, so the position on the id stack keeps their ids
      // apart.
      ImGui::PushID(static_cast<int>(i));
      if (fw::icon_button(std::nullopt, translate("Appliquer", "Apply")).clicked) {
        requests.apply_request = i;
      }
      ImGui::SameLine();
      if (fw::icon_only_button("trash-2", fw::current_palette().icon).clicked) {
        requests.delete_request = i;
      }
      ImGui::SameLine();
      ImGui::AlignTextToFramePadding();
      // A long name ends in an ellipsis at the list's edge rather than mid-letter.
      text_line(fw::cut_to_width(ImGui::GetFont(), circuit_list_label(library.circuits[i]),
                                 ImGui::GetContentRegionAvail().x));
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
}

void save_row(std::string& name, CircuitsRequests& requests) {
  const char* save_text = translate("Enregistrer", "Save");
  const ImGuiStyle& style = ImGui::GetStyle();
  // The field is drawn first but must leave room for the button, so the button's width is added up
  // beforehand: icon, inner gap, text and the padding on both sides.
  const float button_w = fw::pt(14) + style.ItemInnerSpacing.x + ImGui::CalcTextSize(save_text).x +
                         style.FramePadding.x * 2;
  // With 300 available, a button of 90 and a spacing of 8, the field gets 202. In a very narrow
  // window it stays at 60 points.
  ImGui::SetNextItemWidth(
      std::max(fw::pt(60), ImGui::GetContentRegionAvail().x - button_w - style.ItemSpacing.x));
  ImGui::InputTextWithHint("##circuit_name", translate("nom du circuit", "circuit name"), &name);
  ImGui::SameLine();
  // The request is only a flag; the name itself stays in dialogs.circuit_name.
  if (fw::icon_button("save", save_text).clicked) requests.save_request = true;
}

void split_rows(const LoadedSession& loaded, const ViewState& view, CircuitsRequests& requests) {
  const std::size_t splits = loaded.sector_lines.size();
  text_line(fmt::format(
      fmt::runtime(translate("Lignes de split actives : {}", "Active split lines: {}")), splits));
  // Adding a split takes clicks on the map, so the button needs a map state in the view. Clearing
  // has its own condition further down: at least one split line.
  ImGui::BeginDisabled(!view.map_state);
  if (fw::icon_button("pencil-ruler", translate("Ajouter un split (2 clics carte)",
                                                "Add a split (2 clicks on map)"))
          .clicked) {
    requests.add_split_request = true;
  }
  ImGui::EndDisabled();
  // Under the add button when the line has no room left for it.
  const char* clear = translate("Effacer les splits", "Clear splits");
  // The room needed is the label plus the padding on both sides, with no share for an icon since
  // this button has none.
  fw::same_line_if_fits(fw::text_size(fw::font(fw::TextStyle::Button), clear).x +
                        2.0f * ImGui::GetStyle().FramePadding.x);
  ImGui::BeginDisabled(splits == 0);
  if (fw::icon_button(std::nullopt, clear).clicked) requests.clear_splits_request = true;
  ImGui::EndDisabled();
  wrapped_line(translate("La ligne d'arrivée se trace via Séance → Laps (porte GPS).",
                         "Draw the finish line via Session → Laps (GPS gate)."));
}

}  // namespace

// Returns nullopt when the window is closed, and a CircuitsRequests on every frame it is open,
// even if nothing was clicked.
std::optional<CircuitsRequests> show_circuits_window(DialogStates& dialogs, const Library& library,
                                                     const LoadedSession& loaded,
                                                     const ViewState& view) {
  if (!dialogs.circuits_window_open) return std::nullopt;
  CircuitsRequests requests;
  bool open = true;
  // The size applies only when ImGui has none stored for this window, so a size chosen by the user
  // is kept. A height of 0 fits the content.
  ImGui::SetNextWindowSize({fw::pt(440), 0}, ImGuiCond_FirstUseEver);
  if (fw::begin_dialog("Circuits###vexo_circuits", &open)) {
    fw::section_title(translate("Bibliothèque", "Library"));
    library_list(library, requests);
    ImGui::Separator();
    fw::section_title(translate("Enregistrer le circuit courant", "Save the current circuit"));
    save_row(dialogs.circuit_name, requests);
    ImGui::Separator();
    split_rows(loaded, view, requests);
  }
  // Called whether or not begin_dialog returned true, which is the rule for ImGui windows.
  ImGui::End();
  // The close button clears the local flag, stored only now. The frame in which the window is
  // closed thus still returns its requests, and nullopt follows from the next call.
  dialogs.circuits_window_open = open;
  return requests;
}

}  // namespace vexo
