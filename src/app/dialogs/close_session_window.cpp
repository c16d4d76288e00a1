/*
 * Asks for confirmation before the session is closed and returns the answer; closing itself is
 * left to the caller. `show_close_session_window` collects what would go into a view, passes it to
 * the body, and reads the button answers back from a request structure that lives for one frame.
 * The layout option is different: it is written straight to the dialog state, so it lasts from
 * frame to frame and is there for the caller after the window is gone.
 */
#include "app/dialogs/close_session_window.h"

#include <fmt/format.h>
#include <imgui.h>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/tooltip.h"
#include "i18n/i18n.h"
#include "session/install/session_install.h"

namespace vexo {

namespace {

void wrapped(const std::string& text) {
  // The "%s" keeps a percent sign in a file name from being read as a format.
  ImGui::TextWrapped("%s", text.c_str());
}

}  // namespace

std::string session_file_name(std::string_view source) {
  // "data/run.csv" gives "run.csv"; "data/" ends in a separator, leaves an empty name and so comes
  // back whole.
  const std::size_t cut = source.find_last_of("/\\");
  if (cut == std::string_view::npos) return std::string(source);
  const std::string_view name = source.substr(cut + 1);
  return std::string(name.empty() ? source : name);
}

void close_session_dialog(const CloseSessionView& view, bool& reset_layout,
                          CloseDialogRequests& requests) {
  // The pattern is chosen at run time, so `fmt::runtime` takes it out of the compile-time check.
  // Both languages must keep to the arguments given: a placeholder too many throws.
  wrapped(fmt::format(
      fmt::runtime(translate(
          "« {} » va être fermé, avec sa découpe de tours et ses canaux calculés.",
          "“{}” will be closed, along with its lap splitting and its computed channels.")),
      view.name));
  if (view.compared_files != 0) {
    wrapped(fmt::format(fmt::runtime(translate("{} fichier(s) de comparaison seront retirés.",
                                               "{} comparison file(s) will be removed.")),
                        view.compared_files));
  }
  if (view.video_attached) wrapped(translate("La vidéo sera fermée.", "The video will be closed."));
  ImGui::Dummy({0, fw::pt(6)});
  ImGui::Checkbox(translate("Réinitialiser aussi la disposition (fenêtres et onglets)",
                            "Also reset the layout (windows and tabs)"),
                  &reset_layout);
  if (ImGui::IsItemHovered()) {
    fw::tooltip(translate(
        "Décoché, les fenêtres restent en place et se remplissent au prochain fichier ouvert",
        "Unchecked, the windows stay put and fill up with the next file opened"));
  }
  ImGui::Dummy({0, fw::pt(4)});
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  wrapped(
      translate("Préférences conservées : thème, langue, alias, glossaire, canaux virtuels, "
                "réglages de fusion et de véhicule, circuits.",
                "Kept: theme, language, aliases, glossary, virtual channels, fusion and vehicle "
                "settings, circuits."));
  ImGui::PopStyleColor();
  ImGui::Dummy({0, fw::pt(10)});
  close_dialog_buttons(requests);
}

void close_dialog_buttons(CloseDialogRequests& requests) {
  // A button of its own rather than `icon_button`, whose icon takes the strong text colour:
  // this cross is tinted with the plain text colour.
  const fw::Color tint = fw::current_palette().icon;
  ImGui::BeginGroup();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float icon_px = fw::pt(14), gap = fw::pt(6);
  const ImGuiStyle& style = ImGui::GetStyle();
  // The part after "###" is the ID; `CalcTextSize` with its last argument true leaves it out of
  // the width.
  const std::string label = fmt::format("{}###vexo_close_confirm", translate("Fermer", "Close"));
  const ImVec2 text = ImGui::CalcTextSize(label.c_str(), nullptr, true);
  // Text of 40 by 13 pixels with padding 4 by 3 and one pixel per point gives 14 + 6 + 40 + 8 = 68
  // wide and max(14, 13) + 6 = 20 high.
  const ImVec2 size{icon_px + gap + text.x + style.FramePadding.x * 2,
                    std::max(icon_px, text.y) + style.FramePadding.y * 2};
  // The invisible button only takes the space and the clicks; the frame, cross and text are
  // painted over the same rectangle below.
  if (ImGui::InvisibleButton("###vexo_close_confirm", size)) requests.close = true;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
  dl->AddRectFilled(start, start + size,
                    ImGui::GetColorU32(held      ? ImGuiCol_ButtonActive
                                       : hovered ? ImGuiCol_ButtonHovered
                                                 : ImGuiCol_Button),
                    style.FrameRounding);
  fw::Image img = fw::icon_image("x", 14, tint);
  img.tint = fw::to_im_u32(tint);
  fw::draw_image(dl, img, {start.x + style.FramePadding.x, start.y + (size.y - img.size.y) * 0.5f});
  dl->AddText({start.x + style.FramePadding.x + icon_px + gap, start.y + (size.y - text.y) * 0.5f},
              ImGui::GetColorU32(ImGuiCol_Text), translate("Fermer", "Close"));
  // Painting adds no item, so this still places Cancel beside the Close button.
  ImGui::SameLine();
  if (ImGui::Button(translate("Annuler", "Cancel"))) requests.cancel = true;
  ImGui::EndGroup();
}

bool show_close_session_window(CloseSessionState& dialog, const LoadedSession& loaded,
                               const Comparison& compare, const AttachedMedia& media) {
  if (!dialog.open) return false;
  CloseSessionView view;
  if (loaded.session) view.name = session_file_name(loaded.session->source);
  view.compared_files = compare.compared_files.size();
  view.video_attached = media.video.has_value();
  CloseDialogRequests requests;
  bool open = true;
  const std::string title =
      fmt::format("{}###vexo_close_session", translate("Fermer la séance", "Close the session"));
  ImGui::SetNextWindowSize({fw::pt(480), 0}, ImGuiCond_FirstUseEver);
  if (fw::begin_dialog(title.c_str(), &open)) {
    close_session_dialog(view, dialog.reset_layout, requests);
  }
  ImGui::End();
  // The title bar's control counts as Cancel: the flag goes down, and only `requests.close` makes
  // the result true.
  if (requests.close || requests.cancel || !open) dialog.open = false;
  return requests.close;
}

StatusNote session_closed_note() {
  return StatusNote{translate("Séance fermée.", "Session closed."), false};
}

}  // namespace vexo
