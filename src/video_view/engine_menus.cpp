/*
 * Fills two ImGui popups: the choice of the camera's mount angle, and the playback panel with its
 * decoding choices, its live state and a report to copy. The caller owns the open popup and the
 * values being edited. A click only writes to the caller's copy, so putting a choice into effect
 * is left to the caller. The panel is redrawn from its arguments on each call and keeps no state
 * here; sections whose data is absent are left out.
 */
#include "video_view/engine_menus.h"

#include <fmt/format.h>
#include <imgui.h>

#include <cmath>
#include <string>

#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "video_model/playback_report.h"
#include "video_monitor/video_monitor.h"
#include "video_view/pane_widgets.h"

namespace vexo {
namespace {

// An angle in degrees with its label in both languages, kept together so that the text and the
// value written to the copy cannot drift apart.
struct MountRow {
  float angle;
  const char* fr;
  const char* en;
};
constexpr MountRow kMountRows[] = {
    {0.0f, "Droite", "Upright"},
    {90.0f, "Quart de tour à droite", "Quarter turn right"},
    {180.0f, "À l'envers", "Upside down"},
    {270.0f, "Quart de tour à gauche", "Quarter turn left"},
};

// A row of a choice; the panel stays open so that several choices can be made in a row.
template <class T>
void choice_row(const std::string& label, T& copy, T value) {
  // ImGui derives the row's identity from its label, so labels within one panel must differ:
  // "Automatic" and "Automatic: light from two laps" can stand together, two plain "Automatic"
  // rows could not. `copy` and `value` must have the same type, which keeps a value of one choice
  // out of another.
  if (ImGui::Selectable(label.c_str(), copy == value, ImGuiSelectableFlags_DontClosePopups)) {
    copy = value;
  }
}

void wrapped(std::string_view text, fw::Color color) {
  // The limit is measured from the cursor, not from the window's edge, so text that follows an
  // icon gets the same 380 points as text that starts a line.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + fw::pt(380.0f));
  ImGui::PushStyleColor(ImGuiCol_Text, fw::widget_color(color));
  // Passing both ends lets the view lack a terminating null, and a percent sign in the text is not
  // read as a format.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  ImGui::PopTextWrapPos();
}

void alert_row(std::string_view text) {
  const fw::Color danger = fw::current_palette().loss;
  fw::Image img = fw::icon_image("triangle-alert", 14.0f, danger);
  img.tint = fw::widget_color(danger);
  fw::image(img);
  // Keeps the text on the icon's line; `wrapped` then takes its starting point, and so its wrap
  // limit, from the right of the icon.
  ImGui::SameLine();
  wrapped(text, fw::current_palette().text);
}

// Gives for example "Balanced — 2048 px". The number is label text only: the row's enum value is
// what gets chosen, so changing the number here changes no decoding size.
std::string quality_row(const char* fr, const char* en, int px) {
  return fmt::format("{} — {} px", translate(fr, en), px);
}

}  // namespace

void camera_mount_menu(float& mount_copy) {
  ImGui::TextUnformatted(translate("Caméra montée de travers", "Camera mounted askew"));
  for (const MountRow& row : kMountRows) {
    const std::string label =
        localize_numbers(fmt::format("{} — {:.0f}°", translate(row.fr, row.en), row.angle));
    // Exact comparison works because the copy receives the table's own values, whole numbers a
    // float holds exactly. An angle between them, say 45, would highlight no row. Without the flag
    // used in choice_row, a click here closes the popup.
    if (ImGui::Selectable(label.c_str(), mount_copy == row.angle)) mount_copy = row.angle;
  }
}

void playback_engine_menu(EngineChoices& copies, const std::optional<GpuAdapter>& adapter,
                          const VideoWindow& window, const std::optional<EmulationNote>& note) {
  using kelo::video::VideoEngine;
  const fw::Palette& pal = fw::current_palette();

  ImGui::TextUnformatted(translate("Moteur de lecture", "Playback engine"));
  choice_row("ffmpeg", copies.engine, VideoEngine::Ffmpeg);
  choice_row("GStreamer", copies.engine, VideoEngine::GStreamer);
  ImGui::Separator();

  // Without a known adapter the whole section goes, separator included.
  if (adapter) {
    // The format is picked by language at run time, so the compiler cannot check it: both
    // translations must keep the same placeholders. The adapter's name is an argument, so braces
    // in it do no harm.
    row_text(fmt::format(fmt::runtime(translate("Décodé par {}", "Decoded by {}")), adapter->name),
             pal.plot_text);
    // The vendor id alone decides on this warning; the name shown above plays no part.
    if (adapter->vendor_id == 0x1414) {
      alert_row(translate("C'est le pilote de rendu logiciel de Windows : aucune carte ne décode.",
                          "This is Windows' software renderer: no card is decoding."));
    }
    ImGui::Separator();
  }

  ImGui::TextUnformatted(translate("Finesse de décodage", "Decoding detail"));
  choice_row(translate("Automatique", "Automatic"), copies.quality, DecodeQuality::Auto);
  choice_row(quality_row("Maximale", "Maximum", 4096), copies.quality, DecodeQuality::Max);
  choice_row(quality_row("Équilibrée", "Balanced", 2048), copies.quality, DecodeQuality::Balanced);
  choice_row(quality_row("Fluide", "Smooth", 1024), copies.quality, DecodeQuality::Smooth);
  ImGui::Separator();

  ImGui::TextUnformatted(translate("Pistes comparées", "Compared laps"));
  choice_row(translate("Automatique : légère dès deux tours", "Automatic: light from two laps"),
             copies.lane, LaneDetail::Auto);
  choice_row(translate("Pleine définition", "Full definition"), copies.lane, LaneDetail::Full);
  choice_row(translate("Légère (.LRV)", "Light (.LRV)"), copies.lane, LaneDetail::Light);
  // Hidden while nothing is placed. With three places, two of them on the proxy, it reads "Right
  // now: 3 lap(s), 2 of them read from the .LRV."; the total comes first in both languages,
  // matching the order of the arguments.
  if (!window.places.empty()) {
    row_text(fmt::format(
                 fmt::runtime(translate("En ce moment : {} piste(s), dont {} lue(s) dans le .LRV.",
                                        "Right now: {} lap(s), {} of them read from the .LRV.")),
                 window.places.size(), places_on_proxy(window)),
             pal.plot_text);
  }
  // The figures in this paragraph are fixed text, not measurements: they do not follow the machine
  // or the counts above.
  wrapped(translate("Comparer des tours d'une 360 décode une sphère entière par tour : le décodeur "
                    "matériel en tient deux. La caméra enregistre à côté un .LRV — ses deux "
                    "objectifs sur une seule petite image — qui se décode onze fois plus vite : "
                    "six tours y tiennent la cadence, un peu moins nets.",
                    "Comparing laps of a 360 decodes a whole sphere per lap: the hardware decoder "
                    "holds two. The camera also records a .LRV — its two lenses on a single small "
                    "picture — that decodes eleven times faster: six laps keep the pace there, a "
                    "little less sharp."),
          pal.text);
  ImGui::Separator();

  if (note) {
    // The first pair of texts names the architecture twice, hence {0}; the second pair names it
    // once with {}. One format string may not mix the two styles, or fmt throws when it is
    // formatted.
    const char* text =
        note->host_emulated
            ? translate(
                  "VexoViewer tourne en émulation : cette machine est {0}, l'application ne "
                  "l'est pas. Tout y est plus lent et irrégulier — le décodage comme "
                  "l'affichage. Installez la version {0} pour retrouver la cadence.",
                  "VexoViewer is running emulated: this machine is {0}, the application is "
                  "not. Everything is slower and uneven here — decoding as well as display. "
                  "Install the {0} build to get the pace back.")
            : translate(
                  "Le ffmpeg employé est livré pour {} et tourne ici en émulation : le "
                  "décodage est plusieurs fois plus lent, et surtout irrégulier. Réinstallez "
                  "VexoViewer avec l'installateur de cette machine, ou pointez VEXO_FFMPEG "
                  "sur un ffmpeg natif.",
                  "The ffmpeg in use is built for {} and runs emulated here: decoding is "
                  "several times slower, and above all uneven. Reinstall VexoViewer with "
                  "this machine's installer, or point VEXO_FFMPEG at a native ffmpeg.");
    alert_row(fmt::format(fmt::runtime(text), note->architecture));
    ImGui::Separator();
  }

  ImGui::Separator();
  if (window.gpu_view) {
    row_text(translate("Vue calculée sur la carte graphique", "View computed on the GPU"),
             pal.plot_text);
  } else {
    row_text(translate("Vue calculée sur le processeur — la carte n'a pas pris la main",
                       "View computed on the CPU — the GPU did not take over"),
             pal.loss);
  }
  // Rounded to a whole number: 59.6 shows as 60. The formatted string is a temporary that lives
  // until the call ends, long enough for ImGui to read it.
  ImGui::TextUnformatted(
      localize_numbers(fmt::format(fmt::runtime(translate("{:.0f} images par seconde à l'écran",
                                                          "{:.0f} frames per second on screen")),
                                   window.shown_fps))
          .c_str());

  const bool copy = bar_button("vexo_copy_report", "copy",
                               translate("Copier le relevé", "Copy the report"), false, pal.icon);
  bar_hover_text(translate(
      "Copie tout ce qui décide de la fluidité : où la vue se calcule, l'accélération retenue, la "
      "finesse, la cadence à l'écran et les images sautées. À coller tel quel dans un message.",
      "Copies everything that decides fluidity: where the view is computed, the acceleration in "
      "use, the detail, the on-screen rate and the dropped frames. Paste it as is into a "
      "message."));
  if (copy) {
    // Built only on a click, from the same window, adapter and note the panel shows, plus a
    // monitor snapshot and a clock reading taken at that moment.
    const std::string report = playback_report(
        window, ReportInputs{adapter, note, video_monitor_snapshot(), VideoClock::now()});
    ImGui::SetClipboardText(report.c_str());
    // Copying ends the visit, unlike a choice row. The popup closes, but the paragraph below is
    // still submitted for this frame.
    ImGui::CloseCurrentPopup();
  }

  // A step from 4096 to 2048 px halves both sides of the picture, hence the quarter: 16 MB a frame
  // becomes 4 MB, then 1 MB at 1024 px.
  wrapped(translate("Décoder en pleine résolution fait traverser le bus à 16 Mo par image sur une "
                    "360. Une carte graphique dédiée peut ne pas suivre : réduire avant le "
                    "transfert divise la charge par quatre à chaque palier, au prix de la netteté "
                    "quand on zoome.",
                    "Decoding at full resolution sends 16 MB per frame across the bus on a 360. A "
                    "discrete graphics card may not keep up: shrinking before the transfer "
                    "quarters the load at each step, at the cost of sharpness when zoomed in."),
          pal.text);
}

}  // namespace vexo
