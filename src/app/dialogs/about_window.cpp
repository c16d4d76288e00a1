/*
 * Draws the About window for one frame and gathers the data it shows. `about_window` builds the
 * credit lists, then fills a scrolling child with the header, the architecture lines, the
 * user-guide button and the framework's body, and leaves the start-up box below the child so that
 * it stays in view. Answers travel through the caller's state: flags in `DialogStates`, the box in
 * `PreferenceState`. The child's height is measured in one frame and used in the next, through the
 * window's ImGui storage.
 */
#include "app/dialogs/about_window.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

#include "VexoFramework/context.h"
#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "app/dialogs/about_diagnostics.h"
#include "i18n/i18n.h"
#include "session/commands/command_table.h"

#ifndef VEXO_BUILD_NUMBER
#define VEXO_BUILD_NUMBER 0
#endif

namespace vexo {

namespace {

constexpr fw::CreditRow kCreditRows[] = {
    {"VexoViewer", "© Veltrane — tous droits réservés"},
    {"VexoFramework", "© Veltrane — tous droits réservés"},
    {"Bibliothèques open source", "MIT, Apache-2.0, BSD, Zlib, ISC, Unicode-3.0"},
    {"ffmpeg (programme séparé)", "GPL v3 — voir ffmpeg\\NOTICE-ffmpeg.txt"},
    {"GStreamer et ses greffons", "LGPL-2.1 — voir gstreamer\\licenses"},
};

constexpr fw::CreditRow kServiceRows[] = {
    {"Fonds de carte OpenStreetMap", "ODbL"},
    {"Tuiles MapTiler", "conditions MapTiler"},
    {"Imagerie Esri / ArcGIS", "conditions Esri"},
    {"Overpass API (données OSM)", "ODbL"},
    {"Télémétrie OpenF1", "données ouvertes"},
    {"Altitudes OpenTopoData", "selon le jeu de données"},
    {"Bases GNSS BKG, NOAA CORS, EPN", "données publiques"},
};

void space(float points) {
  ImGui::Dummy({0, fw::pt(points)});
}

void coloured_text(std::string_view text, fw::FontId font, fw::Color colour) {
  ImGui::PushFont(fw::font(font));
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(colour));
  // Text is passed with its end, so the view needs no terminating NUL and a percent sign is not
  // read as a format.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void about_header() {
  const fw::Palette& pal = fw::current_palette();
  coloured_text(kProductName, fw::semibold_font(18), pal.accent);
  coloured_text(fmt::format("v{}", about_version_text()), fw::medium_font(11), pal.text_muted);
  coloured_text("VexoFramework 0.4.0", fw::medium_font(10), pal.text_muted);
  const std::string_view summary = about_summary();
  if (!summary.empty()) {
    space(4);
    // "%s" needs a NUL-terminated string; the view spans the whole C string from `about_summary`,
    // so its data ends in one.
    ImGui::TextWrapped("%s", summary.data());
  }
}

void user_guide_group(DialogStates& dialogs, const ArchitectureReport& architectures) {
  about_diagnostics(architectures);
  space(5);
  // The Help menu's command; its rule reads nothing of the state.
  const bool available = command_enabled(CommandId::UserGuide, CommandState{});
  ImGui::BeginDisabled(!available);
  const bool clicked =
      fw::icon_button("circle-help", translate("Guide d'utilisation", "User guide")).clicked;
  ImGui::EndDisabled();
  if (available && clicked) dialogs.user_guide_requested = true;
}

}  // namespace

std::string about_version_text() {
  // Four is a minimum width: 7 gives "0007", while 12345 is kept whole.
  return fmt::format("{:04}", VEXO_BUILD_NUMBER);
}

const char* about_summary() {
  return translate(
      "Visualiseur natif de télémétrie : lit les CSV Vexo3D, Cosworth PDS, Pi Toolbox, WinTAX, "
      "MoTeC, GoPro et VBOX.",
      "Native telemetry viewer: reads Vexo3D CSV, Cosworth PDS, Pi Toolbox, WinTAX, MoTeC, GoPro "
      "and VBOX files.");
}

fw::AboutInfo about_info() {
  fw::AboutInfo info;
  info.shipped_with.assign(std::begin(kCreditRows), std::end(kCreditRows));
  info.services.assign(std::begin(kServiceRows), std::end(kServiceRows));
  return info;
}

bool about_window(DialogStates& dialogs, PreferenceState& prefs, fw::AboutLogo& logo,
                  const ArchitectureReport& architectures) {
  if (!dialogs.about.open) return false;
  const fw::AboutInfo info = about_info();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // Centred again on each frame, since the automatic height can change between frames and the user
  // cannot move the window.
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, {0.5f, 0.5f});
  // Equal minimum and maximum widths fix the width at 460 points; only the height follows the
  // contents.
  ImGui::SetNextWindowSizeConstraints({fw::pt(460), 0}, {fw::pt(460), FLT_MAX});
  // ImGui takes the window's identity from the part after "###", so a change of language keeps the
  // same window.
  const std::string title =
      fmt::format("{} {}###vexo_about", translate("À propos de", "About"), kProductName);
  bool open = true;
  bool toggled = false;
  if (fw::begin_dialog(title.c_str(), &open,
                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    // The scroll area is as tall as its contents were in the last frame, up to the screen's
    // height less 140 points (never below 280); the toolkit cannot size a child to its
    // contents by itself, so the height is kept per window.
    const float max_h = std::max(fw::pt(280), vp->WorkSize.y - fw::pt(140));
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID height_key = ImGui::GetID("vexo_about_contents_height");
    // With one pixel per point and a 1080-pixel work area the limit is 940: the first frame has no
    // stored value and uses 940, and contents of 600 then give 600 on the next frame.
    const float height = std::min(storage->GetFloat(height_key, max_h), max_h);
    float contents_h = height;
    if (ImGui::BeginChild("vexo_about_contents", {0, height})) {
      about_header();
      space(6);
      ImGui::Separator();
      space(3);
      user_guide_group(dialogs, architectures);
      // The framework's part opens with its own gap and separator: one here as well would
      // leave an empty band between the user guide and the warning.
      fw::about_dialog_body(logo, info);
      // The cursor position counts scrolled-off contents and ends one item spacing past the last
      // item, hence the subtraction.
      contents_h = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y;
    }
    ImGui::EndChild();
    // ImGui reads a child height of 0 as all the space left, so the stored height stays at 1 or
    // more.
    storage->SetFloat(height_key, std::max(contents_h, 1.0f));
    space(5);
    ImGui::Separator();
    toggled = ImGui::Checkbox(translate("Ne plus afficher au démarrage", "Do not show at startup"),
                              &prefs.user.hide_about_on_startup);
  }
  ImGui::End();
  dialogs.about.open = open;
  return toggled;
}

}  // namespace vexo
