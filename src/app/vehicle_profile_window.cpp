/*
 * Edits the vehicle's figures and, at the press of a button, has the channels that depend on them
 * computed. One table pairs each label with a member of VehicleConfig and its drag options, and
 * the editor walks through it, so a further figure needs only a further row. Edits go straight
 * into the profile held by the analysis state. The editor itself computes nothing: it raises a
 * flag, and vehicle_profile_step, which holds the window, runs the command.
 */
#include "app/vehicle_profile_window.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <string>
#include <string_view>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/paint.h"
#include "app/computed_channel_commands.h"
#include "plot_window/drag_value.h"
#include "plot_window/menu_helpers.h"
#include "plot_window/weak_text.h"
#include "windows/i18n.h"

namespace vexo {
namespace {

// One line of the editor. `field` is a pointer to member, so the table is bound to no particular
// profile. A null `hover_fr` means no tooltip in either language, so both hover texts must be
// given together.
struct ProfileRow {
  const char* fr;
  const char* en;
  double VehicleConfig::*field;
  DragOptions drag;
  const char* hover_fr = nullptr;
  const char* hover_en = nullptr;
};

// Shown in this order. The English label also serves as the row's ImGui identity, so it has to be
// unique in the table.
const ProfileRow kProfileRows[] = {
    {"Masse en ordre de marche",
     "Running mass",
     &VehicleConfig::mass_kg,
     {.speed = 5.0, .min = 100.0, .max = 5000.0, .suffix = " kg", .decimals = 0},
     "Véhicule complet, pilote et essence compris",
     "Complete car, driver and fuel included"},
    {"Empattement",
     "Wheelbase",
     &VehicleConfig::wheelbase_m,
     {.speed = 0.01, .min = 1.0, .max = 5.0, .suffix = " m", .decimals = 2}},
    {"Voie moyenne",
     "Average track",
     &VehicleConfig::track_m,
     {.speed = 0.01, .min = 0.8, .max = 3.0, .suffix = " m", .decimals = 2}},
    {"Hauteur du centre de gravité",
     "CG height",
     &VehicleConfig::cg_height_m,
     {.speed = 0.01, .min = 0.1, .max = 1.5, .suffix = " m", .decimals = 2},
     "Commande le report de charge : plus c'est haut, plus la voiture transfère",
     "Drives load transfer: the higher, the more the car transfers"},
    {"Masse sur le train avant",
     "Front mass share",
     &VehicleConfig::front_mass_pct,
     {.speed = 0.5, .min = 20.0, .max = 80.0, .suffix = " %", .decimals = 1}},
    {"Adhérence de référence",
     "Reference grip",
     &VehicleConfig::grip_g,
     {.speed = 0.05, .min = 0.3, .max = 3.0, .suffix = " g", .decimals = 2},
     "Sert de 100 % au canal « grip_use » : l'accélération maximale que la voiture peut tenir",
     "Used as 100 % by the “grip_use” channel: the peak acceleration the car can hold"},
};

// A label in a box of its own size, so the values of every row line up.
void label_box(std::string_view text, ImVec2 box) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + box);
  ImGui::ItemSize(box);
  // The space is already reserved by ItemSize, so a label out of view skips its drawing without
  // moving the row. The zero identity marks an item that takes no input.
  if (!ImGui::ItemAdd(bb, 0)) return;
  ImGui::RenderTextClipped(bb.Min, bb.Max, text.data(), text.data() + text.size(), nullptr,
                           {0.0f, 0.5f});
}

// A button with a leading icon tinted like the other icons of these windows (the framework's
// icon button tints with the text colour). The text is aligned right to leave the icon room.
bool sigma_button(std::string_view text) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float icon = fw::pt(14);
  const float room = icon + style.ItemInnerSpacing.x;
  const ImVec2 text_size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  // The identity is fixed, so a second button with the same text in the same scope would clash
  // with this one.
  const std::string label = std::string(text) + "##vehicle_compute";
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, {1.0f, 0.5f});
  // The width adds the icon's room to what the text and its padding need; the height of 0 leaves
  // that to ImGui.
  const bool clicked =
      ImGui::ButtonEx(label.c_str(), {text_size.x + room + style.FramePadding.x * 2.0f, 0.0f});
  ImGui::PopStyleVar();
  // The icon is placed from the finished button's rectangle, so this comes before any other item:
  // one padding in from the left, and centred by taking half the image's height off the middle.
  const ImRect bb(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  fw::Image img = fw::icon_image("sigma", 14, fw::current_palette().icon);
  img.tint = fw::widget_color(fw::current_palette().icon);
  fw::draw_image(ImGui::GetWindowDrawList(), img,
                 {bb.Min.x + style.FramePadding.x, bb.GetCenter().y - img.size.y * 0.5f});
  return clicked;
}

}  // namespace

// Sets `compute_requested` on a click but does not clear it, so the caller has to pass it in as
// false.
void vehicle_profile_editor(VehicleConfig& profile, bool& compute_requested) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate("Nom", "Name"));
  ImGui::SameLine();
  ImGui::InputText("##vehicle_name", &profile.name);
  ImGui::Separator();
  for (const ProfileRow& row : kProfileRows) {
    // Each row's control is named "value", and this scope tells them apart. The English label is
    // used in both languages, so a change of language does not change the identity.
    ImGui::PushID(row.en);
    label_box(translate(row.fr, row.en), {fw::pt(190), fw::pt(18)});
    ImGui::SameLine();
    // The table is constant, so the common width is set on a copy.
    DragOptions drag = row.drag;
    drag.width = 120.0f;
    drag_value("value", profile.*row.field, drag);
    if (row.hover_fr) hover_text(translate(row.hover_fr, row.hover_en));
    ImGui::PopID();
  }
  ImGui::Separator();
  small_weak_wrapped(translate(
      "Canaux créés : grip_use (%), load_fl/fr/rl/rr (kg), load_front (%), et dbeta_dt (°/s) si "
      "un lacet est mesuré. Modèle quasi statique (sans suspension ni aéro) : à lire en "
      "comparaison, pas en absolu.",
      "Channels created: grip_use (%), load_fl/fr/rl/rr (kg), load_front (%), and dbeta_dt "
      "(°/s) when a yaw rate is available. Quasi-static model (no suspension, no aero): read "
      "it comparatively, not absolutely."));
  ImGui::Dummy({0.0f, fw::pt(4)});
  if (sigma_button(translate("Calculer les canaux", "Compute the channels")))
    compute_requested = true;
}

// True just for the frame in which the button is pressed; a closed window draws nothing and
// returns false.
bool vehicle_profile_step(AppState& state) {
  if (!state.dialogs.vehicle_open) return false;
  bool open = true;
  bool compute = false;
  // Height 0 fits the contents; the width stays the default, since the window has no grip.
  ImGui::SetNextWindowSize({fw::pt(360), 0.0f}, ImGuiCond_Always);
  // ImGui takes the identity from "###" onwards, so the window stays the same one when its
  // translated title changes.
  const std::string title =
      std::string(translate("Profil véhicule", "Vehicle profile")) + "###vexo_vehicle_profile";
  if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoResize))
    vehicle_profile_editor(state.analysis.vehicle, compute);
  // Needed even when Begin returns false, as for a collapsed window, where the editor is skipped.
  ImGui::End();
  // `open` starts as true each frame and turns false through the title bar's control, so the
  // closing is copied back here.
  if (!open) state.dialogs.vehicle_open = false;
  // After the window, and once: the command reads the profile as this frame left it.
  if (compute) add_vehicle_load_channels(state);
  return compute;
}

}  // namespace vexo
