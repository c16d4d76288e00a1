/*
 * Draws the status bar as one row with three faces, tried in this order: the split-mode keys, the
 * hint for placing a reference time, and the session summary with its messages. The first two
 * return early, so the error, the notice, the version and the zoom control are absent while they
 * show. The small helpers end with SameLine to keep the row open, and a NewLine closes it. State
 * changes in two places: a click clears the notice, and the zoom toolbar edits the preferences.
 */
#include "app/status_bar.h"

#include <fmt/format.h>
#include <imgui.h>

#include <filesystem>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/pills.h"
#include "VexoFramework/zoom.h"
#include "app/prefs_store.h"
#include "app/shell_helpers.h"
#include "base/unicode.h"
#include "windows/i18n.h"

namespace vexo {

namespace {

void icon(std::string_view name, fw::Color tint) {
  fw::image(fw::icon_image(name, 14.0f, tint));
  ImGui::SameLine();
}

void text(std::string_view s, fw::FontId font, fw::Color color) {
  fw::label(s, font, color);
  ImGui::SameLine();
}

// Works on a copy of the body font, so the shared text style keeps its own size.
fw::FontId sized(float size) {
  fw::FontId f = fw::context().text_styles.body;
  f.size = size;
  return f;
}

void separator() {
  ImGui::TextDisabled("|");
  ImGui::SameLine();
}

// "data/run.csv" gives "run.csv". A source ending in a slash has an empty last part, and a name
// that is not valid UTF-8 cannot be drawn, so both fall back to the whole source.
std::string source_file_name(const std::string& source) {
  const std::filesystem::path path(source);
  const std::string name = path.filename().string();
  if (name.empty() || !unicode::is_valid_utf8(name)) return source;
  return name;
}

void right_side(AppState& state) {
  const fw::Palette& p = fw::current_palette();
  const std::string version = fmt::format("VexoViewer · v{:04d}", VEXO_BUILD_NUMBER);
  // Measured against the last frame's zoom toolbar width, kept per window.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID("status_right_width");
  const float width = storage->GetFloat(key, 200.0f);
  const float right = ImGui::GetWindowContentRegionMax().x;
  // With a right edge of 1000 and a width of 240 the block starts at 760. If the texts on the left
  // already reach 800 it starts there instead, rather than being drawn over them.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), right - width));
  const float start = ImGui::GetCursorScreenPos().x;
  text(version, sized(12.0f), p.slot(21));
  separator();
  if (fw::zoom_toolbar(state.prefs.settings)) store_prefs(state);
  // Brings the cursor back to the toolbar's right end without spacing, so that the difference from
  // `start` is the width really used. A change of width moves the block one frame later.
  ImGui::SameLine(0, 0);
  storage->SetFloat(key, ImGui::GetCursorScreenPos().x - start + 2.0f);
  ImGui::NewLine();
}

}  // namespace

// Channels may differ in length: 500 and 2000 values give 2000. Channels that are all empty give
// 0, not the length of the time base.
std::size_t session_sample_count(const Dataset& ds) {
  if (ds.channels.empty()) return ds.time.size();
  std::size_t most = 0;
  for (const Channel& ch : ds.channels) most = std::max(most, ch.values.size());
  return most;
}

void status_bar_body(AppState& state) {
  const fw::Palette& p = fw::current_palette();
  const fw::Color emphasis = p.slot(42);
  const fw::TextStyles& styles = fw::context().text_styles;
  // Each way out of this function has to pop this once, the two early returns included.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(fw::pt(4), ImGui::GetStyle().ItemSpacing.y));

  if (state.loaded.split_mode.active) {
    icon("scissors", emphasis);
    text(translate("Mode découpe", "Split mode"), styles.heading, emphasis);
    fw::key_hint_chip("L", translate("marquer une coupe", "mark a cut"));
    ImGui::SameLine();
    fw::key_hint_chip(translate("Entrée", "Enter"), translate("valider", "confirm"));
    ImGui::SameLine();
    fw::key_hint_chip(translate("Échap", "Esc"), translate("quitter", "quit"));
    ImGui::SameLine();
    if (!state.loaded.split_mode.pending_cuts.empty()) {
      separator();
      text(fmt::format(fmt::runtime(translate("{} en attente", "{} pending")),
                       state.loaded.split_mode.pending_cuts.size()),
           sized(12.0f), emphasis);
    }
    ImGui::NewLine();
    ImGui::PopStyleVar();
    return;
  }
  // The first window waiting for its reference decides; the return keeps a second one from
  // repeating the hint.
  for (const PlotWindow& w : state.view.windows) {
    if (!w.ref_placing) continue;
    icon("crosshair", emphasis);
    text(translate("Temps de référence", "Reference time"), styles.heading, emphasis);
    text(translate("cliquez dans le graphe pour poser la référence",
                   "click in the graph to set the reference"),
         styles.body, p.slot(20));
    fw::key_hint_chip(translate("Échap", "Esc"), translate("annuler", "cancel"));
    ImGui::NewLine();
    ImGui::PopStyleVar();
    return;
  }

  if (!state.loaded.session) {
    text(translate("Aucune donnée — Fichier → Ouvrir fichier…", "No data — File → Open file…"),
         styles.body, p.slot(21));
  } else {
    const Dataset& ds = *state.loaded.session;
    fw::color_dot(p.slot(23));
    ImGui::SameLine();
    text(source_file_name(ds.source), styles.body, p.slot(20));
    text(fmt::format(fmt::runtime(translate("· {} échantillons · {} canaux", "· {} samples · {} channels")),
                     session_sample_count(ds), ds.channels.size()),
         sized(12.0f), p.slot(21));
    separator();
    text(fmt::format("t = {} s", format_fixed_decimals(state.loaded.cursor_time, 3, is_english())),
         sized(12.0f), emphasis);
  }
  // Outside the session branch, so that an error shows with no file open as well.
  if (state.status.error_text) {
    separator();
    icon("triangle-alert", p.slot(29));
    text(*state.status.error_text, styles.body, p.slot(29));
  }
  if (state.status.status_note) {
    separator();
    const bool warning = state.status.status_note->warning;
    const fw::Color color = warning ? p.slot(35) : p.slot(23);
    icon(warning ? "triangle-alert" : "info", color);
    ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(color));
    ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0, 0, 0, 0));
    // Without an explicit size the selectable would stretch over the rest of the row and leave no
    // room for the version and zoom.
    const ImVec2 size = ImGui::CalcTextSize(state.status.status_note->text.c_str());
    const bool clicked = ImGui::Selectable(state.status.status_note->text.c_str(), false, 0, size);
    // Popped before the tooltip, which would otherwise be written in the notice's colour.
    ImGui::PopStyleColor(2);
    if (ImGui::IsItemHovered()) {
      ImGui::SetTooltip("%s", translate("Cliquer pour masquer", "Click to dismiss"));
    }
    // Kept until after the last read of the notice in this frame: `status_note` is empty from here
    // on.
    if (clicked) state.status.status_note.reset();
    ImGui::SameLine();
  }
  right_side(state);
  ImGui::PopStyleVar();
}

}  // namespace vexo
