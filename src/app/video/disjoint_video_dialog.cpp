/*
 * Tells the user that a video and the open file share no instant, and collects the answer without
 * acting on it. Each frame starts from a new DisjointRequests; the rows set its flags when their
 * buttons are pressed, and the window function returns it. The offset and the remember option are
 * edited in the pending state instead, so they last from frame to frame. From top to bottom come
 * the two time spans, the clock correction, and the two ways on without merging.
 */
#include "app/video/disjoint_video_dialog.h"

#include <fmt/format.h>
#include <imgui.h>

#include <string>
#include <string_view>

#include "VexoFramework/context.h"
#include "VexoFramework/dialog_stack.h"
#include "app/ui/icon_text_button.h"
#include "i18n/i18n.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/menu_helpers.h"
#include "session/laps/lap_texts.h"
#include "session/media/utc_span_text.h"

namespace vexo {

namespace {

// The "%s" keeps a percent sign in a translated text from being taken for a format.
void wrapped(const char* text) {
  ImGui::TextWrapped("%s", text);
}

void space(float points) {
  ImGui::Dummy({0, fw::pt(points)});
}

// Fills both columns of a new row, so it may be called only between BeginTable and EndTable.
void grid_row(const char* label, const std::string& value) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(label);
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(value.c_str());
}

std::string named_span(std::string_view name, const UtcSpan& span) {
  return fmt::format("{}   {}", name, utc_time_text(span));
}

}  // namespace

// The value is changed in place, and the button merely reports that it should be used. The range
// allows a correction in either direction, such as 5.5 or -3.
void offset_fix_row(double& offset_h, DisjointRequests& requests) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(
      translate("Décalage à appliquer à la vidéo", "Offset to apply to the video"));
  ImGui::SameLine();
  drag_value("offset_h", offset_h,
             {.speed = 0.25,
              .min = -14.0,
              .max = 14.0,
              .suffix = " h",
              .decimals = 2,
              .trim_zeros = true});
  hover_text(
      translate("En heures, par quarts d'heure : la plupart des fuseaux sont des heures "
                "pleines, quelques-uns des demies ou des quarts",
                "In hours, by quarter-hours: most zones are whole hours, a few are halves "
                "or quarters"));
  ImGui::SameLine();
  // With an offset of 0 the two recordings would still share no instant, so there is nothing to
  // merge yet. The pair of calls is needed in both cases; the condition alone decides whether the
  // button is greyed.
  ImGui::BeginDisabled(offset_h == 0);
  if (icon_text_button("clock", translate("Corriger et fusionner", "Correct and merge"),
                       "correct_merge"))
    requests.correct_and_merge = true;
  ImGui::EndDisabled();
  hover_text(translate("Décale l'horloge de la vidéo, puis l'ajoute à la fusion",
                       "Shifts the video's clock, then adds it to the merge"));
}

void remembered_offset_row(double remembered_h, DisjointRequests& requests) {
  ImGui::AlignTextToFramePadding();
  // The format depends on the language and is therefore checked only at run time: both
  // translations need the same single placeholder. The plus flag shows the direction, so 1.5 reads
  // "+1.5" and -5.5 reads "-5.5". The temporary string lives until the call ends, which is long
  // enough for its pointer.
  ImGui::TextUnformatted(
      fmt::format(fmt::runtime(translate("Décalage retenu déjà appliqué à ce journal : {:+} h",
                                         "Remembered offset already applied to this log: {:+} h")),
                  remembered_h)
          .c_str());
  ImGui::SameLine();
  if (icon_text_button("undo-2", translate("Oublier ce décalage", "Forget this offset"),
                       "forget_offset"))
    requests.forget_remembered = true;
  hover_text(translate("Le journal reprend sa propre horloge, et les prochains journaux VBOX aussi",
                       "The log gets its own clock back, and so do the next VBOX logs"));
}

// Sets flags only; the open file and the video are both untouched when this returns.
void disjoint_choice_buttons(DisjointRequests& requests) {
  if (icon_text_button("film",
                       translate("Charger la vidéo et ses données", "Load the video and its data"),
                       "load_video_alone"))
    requests.load_video_alone = true;
  hover_text(
      translate("Le fichier ouvert est refermé ; la vidéo et sa télémétrie deviennent la "
                "séance courante",
                "The open file is closed; the video and its telemetry become the current "
                "session"));
  ImGui::SameLine();
  if (icon_text_button("chart-column",
                       translate("Garder les données ouvertes", "Keep the open data"),
                       "keep_open_data"))
    requests.keep_open_data = true;
  hover_text(translate("Rien ne change : la vidéo est abandonnée",
                       "Nothing changes: the video is discarded"));
}

void disjoint_video_dialog(DisjointVideoState& pending, DisjointRequests& requests) {
  wrapped(
      translate("Cette vidéo et le fichier ouvert n'ont aucun instant en commun : leurs "
                "horloges GPS le disent. Les réunir sur une même timeline n'aurait pas de "
                "sens.",
                "This video and the open file share no instant: their GPS clocks say so. "
                "Putting them on one timeline would make no sense."));
  space(8);
  // EndTable belongs inside the condition, unlike End for a window: it may be called only if
  // BeginTable returned true.
  if (ImGui::BeginTable("disjoint_grid", 2)) {
    grid_row(translate("Fichier ouvert", "Open file"),
             named_span(pending.session_name, pending.session_span));
    grid_row(translate("Vidéo", "Video"), named_span(pending.camera_name, pending.camera_span));
    // The gap comes ready-made from the pending state, so it does not follow the offset while that
    // is being edited below.
    grid_row(translate("Écart", "Gap"), format_duration_short(pending.gap_s));
    ImGui::EndTable();
  }
  space(10);
  ImGui::Separator();
  wrapped(
      translate("Si les deux enregistrements sont bien le même moment, c'est une horloge qui "
                "est réglée sur l'heure locale au lieu de l'heure UTC. Corrigez le décalage, "
                "et la fusion redevient possible.",
                "If both recordings are in fact the same moment, one clock is set to local "
                "time instead of UTC. Correct the offset, and merging becomes possible "
                "again."));
  space(6);
  offset_fix_row(pending.offset_h, requests);
  // The remembered offset concerns VBOX logs alone, so for other recordings neither the option nor
  // the row for forgetting it appears.
  if (pending.is_vbox) {
    // Ticking it only changes the pending state; nothing is stored here.
    ImGui::Checkbox(translate("Retenir ce décalage pour les prochains journaux VBOX",
                              "Remember this offset for the next VBOX logs"),
                    &pending.remember);
    hover_text(translate("L'horloge d'un enregistreur ne change pas d'une séance à l'autre",
                         "A logger's clock setting does not change from one session to the "
                         "next"));
    // Zero stands for no offset applied, which leaves nothing to forget.
    if (pending.remembered_h != 0) remembered_offset_row(pending.remembered_h, requests);
  }
  space(10);
  ImGui::Separator();
  wrapped(translate("Ou, s'il s'agit vraiment de deux moments différents :",
                    "Or, if these really are two different moments:"));
  space(4);
  disjoint_choice_buttons(requests);
}

DisjointRequests show_disjoint_video_window(DisjointVideoState& pending, bool& open) {
  // Made anew on each call, so a click is reported for a single frame and not repeated in the
  // next.
  DisjointRequests requests;
  // The part from "###" on is the window's identity, the same in both languages.
  const std::string title =
      fmt::format("{}###vexo_disjoint_video",
                  translate("Enregistrements sans recouvrement", "Recordings do not overlap"));
  // The width is fixed; the height follows the rows (the VBOX option comes and goes with the
  // recording shown).
  ImGui::SetNextWindowSize({fw::pt(560), 0.0f}, ImGuiCond_Always);
  if (fw::begin_dialog(title.c_str(), &open,
                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize)) {
    disjoint_video_dialog(pending, requests);
  }
  // Called whatever begin_dialog returned, so that the window is ended even when its contents are
  // skipped.
  ImGui::End();
  // Closing by the title bar sets no flag here; the caller learns of it through `open`.
  return requests;
}

}  // namespace vexo
