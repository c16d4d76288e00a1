/*
 * Edits a vehicle profile in place and reports when its channels are to be computed. A table binds
 * each numeric field to its texts, drag speed and range, and the editor walks it to draw one row
 * per entry. The step wraps the editor in a dialog and returns the button's click; the computing
 * is left to the caller.
 */
#include "app/circuits/vehicle_profile_window.h"

#include <imgui.h>

#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/dialog_stack.h"
#include "app/circuits/vehicle_rows.h"
#include "app/ui/icon_text_button.h"
#include "i18n/i18n.h"
#include "plot_view/common/weak_text.h"

namespace vexo {
namespace {

struct ProfileRow {
  const char* fr;
  const char* en;
  // A pointer to member, so that one loop can edit whichever profile it is given; a new number
  // needs only a new table entry.
  double VehicleConfig::*field;
  const char* unit;
  // Also settles the decimals shown: 5.0 gives none, 0.5 gives one, and 0.05 gives two, since
  // -log10(0.05) is about 1.3 and is rounded up.
  double speed;
  double min;
  double max;
  // Rows that leave both hints out get no hover text, because vehicle_number_row skips an empty
  // hint.
  const char* hint_fr = "";
  const char* hint_en = "";
};

const ProfileRow kProfileRows[] = {
    {"Masse en ordre de marche", "Running mass", &VehicleConfig::mass_kg, " kg", 5.0, 100.0, 5000.0,
     "Véhicule complet, pilote et essence compris", "Complete car, driver and fuel included"},
    {"Empattement", "Wheelbase", &VehicleConfig::wheelbase_m, " m", 0.01, 1.0, 5.0},
    {"Voie moyenne", "Average track", &VehicleConfig::track_m, " m", 0.01, 0.8, 3.0},
    {"Hauteur du centre de gravité", "CG height", &VehicleConfig::cg_height_m, " m", 0.01, 0.1, 1.5,
     "Commande le report de charge : plus c'est haut, plus la voiture transfère",
     "Drives load transfer: the higher, the more the car transfers"},
    {"Masse sur le train avant", "Front mass share", &VehicleConfig::front_mass_pct, " %", 0.5,
     20.0, 80.0},
    {"Adhérence de référence", "Reference grip", &VehicleConfig::grip_g, " g", 0.05, 0.3, 3.0,
     "Sert de 100 % au canal « grip_use » : l'accélération maximale que la voiture peut tenir",
     "Used as 100 % by the “grip_use” channel: the peak acceleration the car can hold"},
};

}  // namespace

// The flag is raised on a click and never lowered here, so the caller must pass it in as false.
void vehicle_profile_editor(VehicleConfig& profile, bool& compute_requested) {
  vehicle_name_row(profile.name);
  ImGui::Separator();
  for (const ProfileRow& row : kProfileRows) {
    vehicle_number_row({.label = translate(row.fr, row.en),
                        .hint = translate(row.hint_fr, row.hint_en),
                        .unit = row.unit,
                        .speed = row.speed,
                        .min = row.min,
                        .max = row.max},
                       profile.*row.field);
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
  if (icon_text_button("sigma", translate("Calculer les canaux", "Compute the channels"),
                       "vehicle_compute"))
    compute_requested = true;
}

bool vehicle_profile_step(bool& open, VehicleConfig& profile) {
  if (!open) return false;
  bool still_open = true;
  bool compute = false;
  // Height 0 fits the contents; the width stays the default, since the window has no grip.
  ImGui::SetNextWindowSize({fw::pt(360), 0.0f}, ImGuiCond_Always);
  // Dear ImGui takes the window's identity from the part after "###", so a language switch changes
  // the title but keeps the same window.
  const std::string title =
      std::string(translate("Profil véhicule", "Vehicle profile")) + "###vexo_vehicle_profile";
  if (fw::begin_dialog(title.c_str(), &still_open, ImGuiWindowFlags_NoResize))
    vehicle_profile_editor(profile, compute);
  // Runs whatever begin_dialog returned, to keep the window calls paired.
  ImGui::End();
  if (!still_open) open = false;
  return compute;
}

}  // namespace vexo
