// The window's "Session" grid and its text helpers.

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/rtk_window/rtk_window_parts.h"
#include "data/dataset.h"
#include "i18n/i18n.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/weak_text.h"
#include "session/rtk/rtk_summary.h"
#include "session/rtk/rtk_window_state.h"

namespace vexo {

namespace {

// Opens a row, writes the label in the first column and stops in the second, so that whatever the
// caller draws next lands beside the label.
void label_cell(std::string_view text) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  // Lowers the plain text to the baseline of the framed inputs beside it.
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::TableNextColumn();
}

// The icon at 14 points, then the text, both in `colour`.
void icon_note(std::string_view icon, std::string_view text, fw::Color colour) {
  fw::Image img = fw::icon_image(icon, 14, colour);
  img.tint = fw::widget_color(colour);
  fw::image(img);
  ImGui::SameLine();
  rtk_coloured_text(text, colour);
}

// The inputs edit the state directly, and date and time stay raw text here. `show_rtk_window`
// parses them before it draws the rows, so an edit counts from the next frame.
void start_row(RtkWindowState& s) {
  label_cell(translate("Début (UTC)", "Start (UTC)"));
  ImGui::SetNextItemWidth(fw::pt(90));
  ImGui::InputTextWithHint("##rtk_date", "AAAA-MM-JJ", &s.date_text);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(fw::pt(70));
  ImGui::InputTextWithHint("##rtk_time", "HH:MM:SS", &s.time_text);
  ImGui::SameLine();
  ImGui::TextUnformatted(translate("décalage h :", "offset h:"));
  // Asks about the last item drawn, so this must stay directly after the label.
  if (ImGui::IsItemHovered()) {
    fw::tooltip(
        translate("Si l'horodatage du fichier est en heure locale, indiquer le décalage "
                  "par rapport à l'UTC (ex. 2 pour la France en été).",
                  "If the file timestamps are local time, set the offset from UTC "
                  "(e.g. 2 for France in summer)."));
  }
  ImGui::SameLine();
  // The offset is local time minus UTC, in hours; two decimals are enough for quarter-hour zones
  // such as 5.75.
  drag_value("rtk_offset", s.utc_offset_h,
             DragOptions{.speed = 0.25,
                         .min = -14.0,
                         .max = 14.0,
                         .decimals = 2,
                         .trim_zeros = true,
                         .width = 60.0f});
}

// The first column is entered and left empty, so the note stands under the inputs it speaks of.
void time_note_row(const RtkWindowState& s) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TableNextColumn();
  const fw::Color warning = fw::current_palette().warning;
  // There is no default case: a source added to the enum draws an empty row until it gets its own
  // note, and compilers can warn about it.
  switch (s.time_source) {
    case StartTimeSource::FileClock:
      rtk_weak_text(translate("Heure lue dans le fichier (horloge calée GPS).",
                              "Time read from the file (GPS-set clock)."));
      break;
    case StartTimeSource::OffloadHint:
      icon_note("triangle-alert",
                translate("Heure de déchargement PDS (postérieure à la session) — à corriger.",
                          "PDS offload time (after the session) — please adjust."),
                warning);
      break;
    case StartTimeSource::NoTime:
      icon_note("triangle-alert",
                translate("Heure inconnue : saisir le début d'enregistrement (UTC).",
                          "Unknown time: enter the recording start (UTC)."),
                warning);
      break;
  }
}

// The channel's name, "—" for none; the list offers every channel of the session, and "—"
// first when none may be chosen.
void channel_combo(const char* id, std::string& name, const Dataset& ds, bool none_allowed) {
  ImGui::SetNextItemWidth(fw::pt(140));
  // The preview shows the stored name even if the session has no such channel. `BeginCombo`
  // returns true only while the list is open, and `EndCombo` may be called only then.
  if (!ImGui::BeginCombo(id, name.empty() ? "—" : name.c_str())) return;
  // An empty name is how "no channel" is stored; the dash is only its display.
  if (none_allowed && ImGui::Selectable("—", name.empty())) name.clear();
  for (std::size_t i = 0; i < ds.channels.size(); ++i) {
    const Channel& ch = ds.channels[i];
    // The index keeps entries apart even if two names are equal. The name is what gets stored, so
    // both of them would then show as selected.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(ch.name.c_str(), ch.name == name)) name = ch.name;
    ImGui::PopID();
  }
  ImGui::EndCombo();
}

// Latitude and longitude can be changed but not cleared from here; only the altitude may be set to
// none.
void channel_pickers(RtkWindowState& s, const Dataset& ds) {
  channel_combo("##rtk_lat", s.lat_channel, ds, false);
  ImGui::SameLine();
  channel_combo("##rtk_lon", s.lon_channel, ds, false);
  ImGui::SameLine();
  channel_combo("##rtk_alt", s.alt_channel, ds, true);
}

}  // namespace

void rtk_strong_text(std::string_view text) {
  wrapped_text(text, fw::semibold_font(fw::context().text_styles.body.size),
               fw::current_palette().text);
}

// The weak text and the icon notes come through here as well, so the body font and the wrapping
// are decided in one place.
void rtk_coloured_text(std::string_view text, fw::Color colour) {
  wrapped_text(text, fw::context().text_styles.body, colour);
}

void rtk_weak_text(std::string_view text) {
  rtk_coloured_text(text, fw::current_palette().text_muted);
}

// `lat` and `lon` were worked out by the caller before this grid is drawn. Picking another channel
// below therefore changes the position shown on the next frame, not on this one.
void rtk_session_grid(RtkWindowState& s, const Dataset& ds, const std::optional<double>& lat,
                      const std::optional<double>& lon) {
  if (!ImGui::BeginTable("rtk_sess", 2)) return;
  ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
  start_row(s);
  time_note_row(s);
  label_cell("Position");
  // One missing coordinate is enough for the message, since half a position is of no use to the
  // search either.
  if (lat && lon) {
    const std::string text = rtk_position_text(*lat, *lon);
    ImGui::TextUnformatted(text.c_str());
  } else {
    rtk_coloured_text(translate("canaux GPS introuvables", "GPS channels not found"),
                      fw::current_palette().loss);
  }
  label_cell(translate("Canaux lat / long / alt", "Lat / long / alt channels"));
  channel_pickers(s, ds);
  ImGui::EndTable();
}

}  // namespace vexo
