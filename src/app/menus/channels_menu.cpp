/*
 * Draws the Channels menu and its two submenus, one for the engine speed estimate and one for the
 * elevation source. Rows go through command_row, which applies each command's rules, and a click
 * travels back up as a MenuAsk that the menu bar returns. Nothing is executed here; the one value
 * changed directly is the cylinder count in the analyser configuration.
 */
#include <imgui.h>

#include <algorithm>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "i18n/i18n.h"
#include "map_model/elevation_source.h"

namespace vexo {

namespace {

// The row of each command, in order; the last one clicked wins (one a frame anyway).
void command_rows(std::initializer_list<CommandId> rows, const CommandState& state,
                  MenuAsk& asked) {
  // Every row is drawn even after one reports a click, so the menu keeps its full height in that
  // frame.
  for (const CommandId row : rows) {
    if (command_row(row, state)) asked = row;
  }
}

// Maps a source to its command by offset: the source with value 2 gives the command two places
// after ElevationOpenMeteo. The elevation commands must therefore stay consecutive and in the
// order of ElevationSource.
CommandId elevation_command(ElevationSource source) {
  return static_cast<CommandId>(static_cast<int>(CommandId::ElevationOpenMeteo) +
                                static_cast<int>(source));
}

}  // namespace

MenuAsk channels_menu(const CommandState& state, AnalyseurConfig& analyseur) {
  using C = CommandId;
  MenuAsk asked;
  command_rows({C::DistanceChannel, C::GpsAccelerations}, state, asked);
  if (submenu_row("gauge", translate("Estimation du régime", "Engine speed estimate"))) {
    // Assigned only when the submenu asked for something, so an idle submenu never erases a
    // request from an earlier row.
    if (const auto inner = engine_speed_menu(state, analyseur)) asked = inner;
    ImGui::EndMenu();
  }
  command_rows({C::DeltaTimeTrace, C::DeltaTimeByGps}, state, asked);
  ImGui::Separator();
  command_rows({C::Fusion, C::GpsAlignment, C::Georeference}, state, asked);
  // While a fetch runs, a single status row replaces the submenu, so no second source can be
  // picked from here.
  if (state.elevation_running) {
    command_rows({C::ElevationRunning}, state, asked);
  } else if (elevation_row(translate("Altitude (terrain)", "Elevation (terrain)"),
                           state.has_position)) {
    if (const auto inner = elevation_source_menu(state)) asked = inner;
    ImGui::EndMenu();
  }
  ImGui::Separator();
  command_rows({C::VirtualChannels, C::FunctionReference}, state, asked);
  ImGui::Separator();
  command_rows({C::Aliases, C::Glossary}, state, asked);
  return asked;
}

MenuAsk engine_speed_menu(const CommandState& state, AnalyseurConfig& a) {
  MenuAsk asked;
  if (command_row(CommandId::SoundEngineSpeed, state)) asked = CommandId::SoundEngineSpeed;
  // cylinders_row
  ImGui::Dummy({fw::pt(22), 0});
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate("Cylindres", "Cylinders"));
  ImGui::SameLine();
  // Clamps a copy for display: a stored 0 shows as 1 and a stored 40 as 16, but the configuration
  // keeps its value until the user edits the field.
  int cylinders = static_cast<int>(std::clamp<std::uint32_t>(a.cylindres, 1, 16));
  ImGui::SetNextItemWidth(fw::pt(64));
  if (ImGui::DragInt("##cylindres", &cylinders, 0.1f, 1, 16, "%d", ImGuiSliderFlags_AlwaysClamp)) {
    a.cylindres = static_cast<std::uint32_t>(std::clamp(cylinders, 1, 16));
  }
  if (ImGui::IsItemHovered()) {
    // For example, a 100 Hz frequency with 4 cylinders gives 100 × 120 / 4 = 3000 rpm.
    fw::tooltip(translate(
        "Moteur 4 temps : régime = fréquence × 120 / cylindres (× 30 pour un 4 cylindres).",
        "Four-stroke engine: speed = frequency × 120 / cylinders (× 30 for four cylinders)."));
  }
  ImGui::Separator();
  if (command_row(CommandId::EngineSpeedEstimator, state)) {
    asked = CommandId::EngineSpeedEstimator;
  }
  return asked;
}

MenuAsk elevation_source_menu(const CommandState& state) {
  ImGui::TextDisabled("%s", translate("Source d'élévation (DEM)", "Elevation source (DEM)"));
  MenuAsk asked;
  for (const ElevationSource source : kElevationSources) {
    const CommandId key = elevation_command(source);
    // The button is drawn undimmed for every source; a click on one whose command is disabled is
    // ignored and leaves the menu open.
    if (ImGui::Button(elevation_source_label(source)) && command_enabled(key, state)) asked = key;
  }
  // A plain ImGui button does not close its popup, unlike the command rows, so this is done by
  // hand.
  if (asked) close_menu();
  return asked;
}

}  // namespace vexo
