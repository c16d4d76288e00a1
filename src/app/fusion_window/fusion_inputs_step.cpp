/*
 * Draws the wizard's input settings from top to bottom and writes each edit directly into the
 * FusionConfig. A table of member pointers drives the input grid, so one row function serves every
 * input. The mode, the grid and the lever arm each report their own changes, which the step merges
 * into the caller's flag. The session is only read, to list its channels and look up the one held.
 */
#include "app/fusion_window/fusion_inputs_step.h"

#include <imgui.h>

#include <array>
#include <string>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "app/fusion_window/fusion_fields.h"
#include "plot_view/common/channel_picker.h"
#include "session/fusion/fusion_wizard_rules.h"

namespace vexo {

namespace {

constexpr const char* kNoChannel = "—";
// Drag speeds also set the decimals shown: 0.0001 gives four for the factors, 0.01 gives two, or
// one centimetre, for the lever arm.
constexpr double kFactorSpeed = 0.0001;
constexpr double kLeverSpeed = 0.01;

// Ties a setting to its label. The member pointer is applied to the config at draw time, so the
// table itself holds no session data and can be constexpr.
struct InputRow {
  InputRef FusionConfig::*field;
  FusionText label;
};

// In the order of the settings.
constexpr std::array<InputRow, 11> kInputRows{{
    {&FusionConfig::ax, {"Acc avant (m/s²)", "Acc forward (m/s²)"}},
    {&FusionConfig::ay, {"Acc droite (m/s²)", "Acc right (m/s²)"}},
    {&FusionConfig::az, {"Acc bas (m/s²)", "Acc down (m/s²)"}},
    {&FusionConfig::wx, {"Gyro avant (rad/s)", "Gyro forward (rad/s)"}},
    {&FusionConfig::wy, {"Gyro droite (rad/s)", "Gyro right (rad/s)"}},
    {&FusionConfig::wz, {"Gyro bas (rad/s)", "Gyro down (rad/s)"}},
    {&FusionConfig::gps_lat, {"GPS lat (rad)", "GPS lat (rad)"}},
    {&FusionConfig::gps_lon, {"GPS lon (rad)", "GPS lon (rad)"}},
    {&FusionConfig::gps_alt, {"GPS alt (m)", "GPS alt (m)"}},
    {&FusionConfig::gps_speed, {"GPS vitesse (m/s)", "GPS speed (m/s)"}},
    {&FusionConfig::gps_course, {"GPS cap (°)", "GPS heading (°)"}},
}};

// Indexed by axis, so the order must match the lever array: forward, right, down.
constexpr std::array<FusionText, 3> kLeverPrefixes{{
    {"av ", "fwd "},
    {"dr ", "right "},
    {"bas ", "down "},
}};

// Picking the mode already shown changes nothing.
bool mode_row(FusionMode& mode) {
  fw::section_title(translate("Mode :", "Mode:"));
  ImGui::SameLine();
  bool changed = false;
  ImGui::SetNextItemWidth(fw::pt(230));
  if (ImGui::BeginCombo("##fusion_mode", fusion_mode_label(mode).now())) {
    for (const FusionMode offered : fusion_modes_offered()) {
      // The Selectable stands first in the test because it must be drawn for the current mode too;
      // only then is a click on that mode discarded.
      if (ImGui::Selectable(fusion_mode_label(offered).now(), offered == mode) && offered != mode) {
        mode = offered;
        changed = true;
      }
    }
    ImGui::EndCombo();
  }
  return changed;
}

bool lever_row(std::array<double, 3>& lever) {
  bool changed = false;
  for (std::size_t axis = 0; axis < lever.size(); ++axis) {
    if (axis > 0) ImGui::SameLine();
    // The three fields share the id "lever"; the axis number keeps them apart, otherwise dragging
    // one would act on the others.
    ImGui::PushID(static_cast<int>(axis));
    changed |= fusion_free_field("lever", lever[axis], kLeverSpeed, kLeverPrefixes[axis].now());
    ImGui::PopID();
  }
  return changed;
}

}  // namespace

bool fusion_input_row(std::string_view label, InputRef& input, const Dataset& session) {
  bool changed = false;
  // The combo and factor use the same ids in each row, so the label scopes them. Two rows with the
  // same label would share their widget state.
  ImGui::PushID(label.data(), label.data() + label.size());
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label.data(), label.data() + label.size());
  ImGui::TableNextColumn();
  ImGui::SetNextItemWidth(-1.0f);
  // The stored name is shown even when this session has no such channel, so a setting made for
  // another file stays visible and is kept until the user picks something else.
  const char* shown = input.channel ? input.channel->c_str() : kNoChannel;
  if (ImGui::BeginCombo("##channel", shown)) {
    if (ImGui::Selectable(kNoChannel, !input.channel)) {
      input.channel.reset();
      changed = true;
    }
    // The setting holds a name while the picker works with indices. A name absent from the session
    // gives no current entry, just like an empty input.
    const std::optional<std::size_t> current =
        input.channel ? find_channel_exact(session, *input.channel) : std::nullopt;
    if (const auto picked = channel_picker_menu(session, current)) {
      // Storing the name rather than the index lets the choice survive a session whose channels
      // are in another order.
      input.channel = session.channels[*picked].name;
      changed = true;
    }
    ImGui::EndCombo();
  }
  ImGui::TableNextColumn();
  // The factor is unbounded and may be negative, which flips the axis: a channel in g pointing
  // backward takes about -9.81 to give m/s² forward. It stays editable with no channel chosen.
  changed |= fusion_free_field("mult", input.mult, kFactorSpeed, "× ");
  ImGui::PopID();
  return changed;
}

void fusion_inputs_step(FusionConfig& config, const Dataset& session, bool& changed) {
  changed |= mode_row(config.mode);
  fusion_weak_text({"Voir fusions.md pour le détail de chaque mode.",
                    "See fusions.md for details on each mode."});
  ImGui::Separator();
  fusion_weak_text(
      {"Entrées : canal × coefficient (→ unités SI ; signe = signe du coeff.). Corps = "
       "avant/droite/bas (FRD), navigation = nord/est/bas (NED). Par défaut : IMU externe "
       "(bno_*) en priorité, sinon intégrée (qmi_*) ; accéléro g→m/s², gyro °/s→rad/s. Pas de "
       "magnétomètre (firmware Vexo3D).",
       "Inputs: channel × coefficient (→ SI units; sign = coeff. sign). Body = "
       "forward/right/down (FRD), navigation = north/east/down (NED). Defaults: external IMU "
       "(bno_*) first, else built-in (qmi_*); accel g→m/s², gyro °/s→rad/s. No magnetometer "
       "(Vexo3D firmware)."});
  if (ImGui::BeginTable("fusion_inputs", 3, ImGuiTableFlags_RowBg)) {
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("channel", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("factor", ImGuiTableColumnFlags_WidthFixed);
    bool rows_changed = false;
    for (const InputRow& row : kInputRows) {
      // The |= operator evaluates its right side even when the flag is already set, so the rows
      // after a changed one are still drawn. A || here would make them vanish for that frame.
      rows_changed |= fusion_input_row(row.label.now(), config.*row.field, session);
    }
    // EndTable may only be called when BeginTable returned true, hence its place inside the block.
    ImGui::EndTable();
    changed |= rows_changed;
  }
  ImGui::Separator();
  ImGui::TextUnformatted(translate("Bras de levier antenne GNSS (corps FRD, m)",
                                   "GNSS antenna lever arm (FRD body, m)"));
  changed |= lever_row(config.lever);
}

}  // namespace vexo
