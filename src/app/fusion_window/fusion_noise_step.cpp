/*
 * Draws the wizard's noise and filter settings: preset buttons first, then collapsible sections
 * that edit the FusionConfig in place. Most number fields come from small tables of member
 * pointers and labels, walked by one template for both FusionConfig and its nested MonoConfig.
 * Each section body returns whether it applied a change, and the step gathers these results into
 * the caller's flag. A closed section runs no body, so its values are neither drawn nor brought
 * into range.
 */
#include "app/fusion_window/fusion_noise_step.h"

#include <imgui.h>

#include <array>
#include <span>

#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/row_flow.h"
#include "app/fusion_window/fusion_fields.h"
#include "app/fusion_window/fusion_prefilter_row.h"
#include "session/fusion/fusion_wizard_rules.h"

namespace vexo {

namespace {

// Pairs a member of Record with its label. Being a template, it lets the compiler reject a
// MonoConfig member placed in a FusionConfig table.
template <class Record>
struct NumberRow {
  double Record::*field;
  FusionText label;
};
using ConfigRow = NumberRow<FusionConfig>;
using MonoRow = NumberRow<MonoConfig>;

// Draws the rows in table order and returns true if at least one applied a change. To add a plain
// number setting, add a row to a table and raise the array's size. A setting that needs its own
// range or suffix cannot go through here, since these rows share the range of fusion_number_row.
template <class Record>
bool number_rows(Record& record, std::span<const NumberRow<Record>> rows) {
  bool changed = false;
  for (const NumberRow<Record>& row : rows)
    changed |= fusion_number_row(row.label, record.*row.field);
  return changed;
}

// [SECTION] Presets
bool preset_buttons(FusionConfig& config) {
  fw::section_title(translate("Préréglage", "Preset"));
  bool changed = false;
  bool first = true;
  for (const FusionPreset& preset : fusion_presets()) {
    const char* text = preset.label.now();
    if (!first) {
      // The width the button will take: its text plus the frame padding on both sides. A 60-pixel
      // text with a padding of 4 needs 68. It is measured beforehand because the choice between
      // staying on the line and wrapping comes before the button is drawn.
      const float width = ImGui::CalcTextSize(text).x + ImGui::GetStyle().FramePadding.x * 2.0f;
      fw::same_line_if_fits(width);
    }
    // The first button has no button before it to share a line with, so it skips the fit test.
    first = false;
    if (ImGui::Button(text)) {
      apply_fusion_preset(config, preset);
      // Counts as a change even when the same preset is clicked twice, so a second click asks for
      // another run.
      changed = true;
    }
  }
  return changed;
}

// [SECTION] Section bodies
bool gnss_noise(FusionConfig& config) {
  static constexpr std::array<ConfigRow, 3> kRows{{
      {&FusionConfig::gnss_horiz_std, {"σ position horizontale (m)", "σ horizontal position (m)"}},
      {&FusionConfig::gnss_vert_std, {"σ position verticale (m)", "σ vertical position (m)"}},
      {&FusionConfig::gnss_vel_std,
       {"σ vitesse GNSS (m/s, 0 = désactivé)", "σ GNSS speed (m/s, 0 = off)"}},
  }};
  bool changed = fusion_checkbox(
      {"GPS exact (recale la position sur la mesure)", "Exact GPS (snap position to measurement)"},
      config.gps_exact,
      {"Mode Mono-antenne : considère la position GPS comme exacte → la trajectoire se recale "
       "fortement sur la mesure (σ position serré). Sur un GPS précis (PPK) elle colle à la "
       "mesure ; sur un GPS bruité, le gating évite de chasser le bruit. (Le mode Navigation "
       "reste piloté par σ position.)",
       "Mono-antenna mode: treats GPS position as exact → the trajectory snaps strongly onto "
       "the measurement (tight position σ). On precise GPS (PPK) it hugs the measurement; on "
       "noisy GPS the gating avoids chasing noise. (Navigation mode stays driven by its "
       "position σ.)"});
  // The record type is spelled out because the compiler cannot deduce it from an array passed
  // where a span is expected; naming it allows the conversion. The other calls do so for the same
  // reason.
  changed |= number_rows<FusionConfig>(config, kRows);
  return changed;
}

bool imu_noise(FusionConfig& config) {
  // The bias and scale settings come in pairs, a σ in the unit of the quantity and a τ in seconds,
  // so keep each pair together when reordering.
  static constexpr std::array<ConfigRow, 8> kRows{{
      {&FusionConfig::gyro_noise, {"σ gyro (rad/s)", "σ gyro (rad/s)"}},
      {&FusionConfig::accel_noise, {"σ accéléro (m/s²)", "σ accel (m/s²)"}},
      {&FusionConfig::gyro_bias_std, {"σ biais gyro (rad/s)", "σ gyro bias (rad/s)"}},
      {&FusionConfig::gyro_bias_tau, {"τ biais gyro (s)", "τ gyro bias (s)"}},
      {&FusionConfig::accel_bias_std, {"σ biais accéléro (m/s²)", "σ accel bias (m/s²)"}},
      {&FusionConfig::accel_bias_tau, {"τ biais accéléro (s)", "τ accel bias (s)"}},
      {&FusionConfig::scale_std, {"σ facteur d'échelle", "σ scale factor"}},
      {&FusionConfig::scale_tau, {"τ facteur d'échelle (s)", "τ scale factor (s)"}},
  }};
  return number_rows<FusionConfig>(config, kRows);
}

bool imu_prefilters(FusionConfig& config) {
  fusion_weak_text({"Lisse le signal capteur (bruit/vibrations) avant le filtre de Kalman.",
                    "Smooths the sensor signal (noise/vibration) before the Kalman filter."});
  // Accelerometer and gyroscope have separate filter settings, so changing one leaves the other
  // alone. The second row is drawn whatever the first returned.
  bool changed =
      fusion_prefilter_row(translate("Accéléromètre", "Accelerometer"), config.accel_filter);
  changed |= fusion_prefilter_row("Gyroscope", config.gyro_filter);
  return changed;
}

bool vehicle_options(FusionConfig& config) {
  bool changed = fusion_checkbox(
      {"Compenser l'accélération du véhicule (anti-roulis en virage)",
       "Compensate vehicle acceleration (anti-roll in corners)"},
      config.comp_kinematic,
      {"Retire l'accélération latérale/longitudinale (vitesse GPS × taux de lacet) avant "
       "d'utiliser l'accéléro comme verticale.",
       "Removes lateral/longitudinal acceleration (GPS speed × yaw rate) before using the "
       "accelerometer as vertical."});
  // Stays editable while the compensation above is off. The value is a fraction of g, so 0.1
  // stands for about 0.98 m/s².
  changed |= fusion_number_row({"porte accéléro (fraction de g)", "accel gate (fraction of g)"},
                               config.accel_gate);
  return changed;
}

// Takes only the nested MonoConfig, so nothing here can alter the settings of the other sections.
// The tables are split where a check box, a note, a separator or a special row comes between them;
// the drawing order is that of the calls below, not of the declarations.
bool mono_antenna(MonoConfig& mono) {
  static constexpr std::array<MonoRow, 2> kCornerRows{{
      {&MonoConfig::nhc_lat_accel_gate,
       {"seuil relâche NHC latérale (m/s²) ★", "lateral NHC relax gate (m/s²) ★"}},
      {&MonoConfig::nhc_lat_inflate,
       {"inflation variance NHC virage", "NHC variance inflation in corners"}},
  }};
  static constexpr std::array<MonoRow, 2> kStraightRows{{
      {&MonoConfig::straight_lat_gate, {"seuil ligne droite (m/s²)", "straight-line gate (m/s²)"}},
      {&MonoConfig::straight_speed,
       {"vitesse mini cap fiable (m/s)", "min speed for reliable course (m/s)"}},
  }};
  // These two are in degrees, as their member names say, while the gyro settings are in radians:
  // 1° is about 0.0175 rad.
  static constexpr std::array<MonoRow, 2> kRecalRows{{
      {&MonoConfig::sigma_straight_yaw_deg, {"σ recalage cap (°)", "σ heading recal (°)"}},
      {&MonoConfig::sigma_straight_roll_deg, {"σ recalage roulis (°)", "σ roll recal (°)"}},
  }};
  static constexpr std::array<MonoRow, 4> kGpsRows{{
      {&MonoConfig::sigma_pos_h,
       {"σ position GPS horizontale (m)", "σ GPS position horizontal (m)"}},
      {&MonoConfig::sigma_pos_v, {"σ position GPS verticale (m)", "σ GPS position vertical (m)"}},
      {&MonoConfig::sigma_vel_h,
       {"σ vitesse GPS horizontale (m/s)", "σ GPS velocity horizontal (m/s)"}},
      {&MonoConfig::sigma_vel_v,
       {"σ vitesse GPS verticale (m/s)", "σ GPS velocity vertical (m/s)"}},
  }};
  static constexpr std::array<MonoRow, 4> kConstraintRows{{
      {&MonoConfig::sigma_nhc_lat, {"σ NHC latérale (m/s)", "σ NHC lateral (m/s)"}},
      {&MonoConfig::sigma_nhc_vert, {"σ NHC verticale (m/s)", "σ NHC vertical (m/s)"}},
      {&MonoConfig::sigma_zupt, {"σ ZUPT (m/s)", "σ ZUPT (m/s)"}},
      {&MonoConfig::zupt_speed, {"seuil arrêt ZUPT (m/s)", "ZUPT speed (m/s)"}},
  }};
  // The sensor noises here are densities, per √Hz, and the bias ones are per √s. The values in the
  // IMU noise section are plain σ in m/s² and rad/s, so numbers cannot be copied from one section
  // to the other.
  static constexpr std::array<MonoRow, 5> kSensorRows{{
      {&MonoConfig::sigma_acc, {"σ accéléro (m/s²/√Hz)", "σ accel (m/s²/√Hz)"}},
      {&MonoConfig::sigma_gyro, {"σ gyro (rad/s/√Hz)", "σ gyro (rad/s/√Hz)"}},
      {&MonoConfig::sigma_acc_bias, {"σ biais accéléro (m/s²/√s)", "σ accel bias (m/s²/√s)"}},
      {&MonoConfig::sigma_gyro_bias, {"σ biais gyro (rad/s/√s)", "σ gyro bias (rad/s/√s)"}},
      {&MonoConfig::gate_chi2, {"seuil rejet χ²/d.o.f.", "χ²/d.o.f. reject gate"}},
  }};

  fusion_weak_text(
      {"Post-traitement (passe avant + lisseur RTS). Bras de levier ci-dessus. Le dérapage β "
       "vient de la NHC latérale modulée par l'accélération latérale mesurée.",
       "Post-processing (forward pass + RTS smoother). Lever arm above. Sideslip β comes from "
       "the lateral NHC gated by measured lateral acceleration."});
  bool changed = number_rows<MonoConfig>(mono, kCornerRows);
  ImGui::Separator();
  changed |= fusion_checkbox(
      {"Recalage ligne droite (roll→0, yaw→cap GPS)",
       "Straight-line recal (roll→0, yaw→GPS course)"},
      mono.straight_recal,
      {"En ligne droite (accél. latérale faible), corrige le roulis vers 0 et le cap vers la "
       "route GPS. Gaté sur l'accél. latérale mesurée : β reste libre en virage.",
       "When straight (low lateral accel), pulls roll to 0 and heading to GPS course. Gated "
       "on measured lateral accel: β stays free in corners."});
  // The thresholds are drawn whether or not the straight-line correction is ticked, so they can be
  // set before turning it on.
  changed |= number_rows<MonoConfig>(mono, kStraightRows);
  // Drawn outside the tables because it has its own range and a seconds suffix, which a NumberRow
  // cannot carry.
  changed |=
      straight_relax_row({"temps de relaxation ligne droite ★", "straight-line relaxation time ★"},
                         mono.straight_relax_s);
  fusion_weak_text({"Ligne droite à tenir avant que β et le roulis ne retombent à 0.",
                    "Straight running to hold before β and roll relax to 0."});
  changed |= number_rows<MonoConfig>(mono, kRecalRows);
  ImGui::Separator();
  changed |= fusion_checkbox(
      {"Roulis = intégration gyro seule", "Roll = gyro integration only"}, mono.roll_gyro_only,
      {"fused_roll calculé par intégration pure du gyroscope (axe avant, dé-biaisé), sans "
       "recalage par le filtre. Il suit le mouvement de roulis de la caisse, mais peut dériver "
       "lentement.",
       "fused_roll from pure gyro integration (forward axis, de-biased), not corrected by the "
       "filter. It follows the body's roll motion but may drift slowly."});
  ImGui::Separator();
  changed |= number_rows<MonoConfig>(mono, kGpsRows);
  ImGui::Separator();
  changed |= number_rows<MonoConfig>(mono, kConstraintRows);
  ImGui::Separator();
  changed |= number_rows<MonoConfig>(mono, kSensorRows);
  return changed;
}

// Edits the top-level FusionConfig, not the mono-antenna settings.
bool initialisation(FusionConfig& config) {
  return fusion_number_row({"seuil vitesse cap initial (m/s)", "initial heading speed gate (m/s)"},
                           config.init_speed_gate);
}

// Keyed by its title, so the French and English sections open apart; closed at first.
template <class Body>
bool section(const FusionText& title, Body&& body) {
  // A closed header returns false before the body runs. Opening one can therefore report a change
  // without any edit: a value loaded outside its range is corrected the first time its field is
  // drawn, and that correction counts as a change.
  if (!ImGui::CollapsingHeader(title.now())) return false;
  // A collapsing header opens no ID scope of its own, so one is pushed here to keep equal ids in
  // different sections apart. The French title is used in both languages, which leaves this scope
  // the same when the language changes. The push comes after the early return, so it is always
  // matched by the pop.
  ImGui::PushID(title.fr);
  const bool changed = body();
  ImGui::PopID();
  return changed;
}

}  // namespace

void fusion_noise_step(FusionConfig& config, bool& changed) {
  // Presets come before the sections, so the fields drawn below already show the applied values in
  // the same frame.
  changed |= preset_buttons(config);
  ImGui::Separator();
  // The flag is only ever set here, so a change recorded by the caller beforehand is kept. The
  // lambdas run inside the call, which makes capturing by reference sound.
  changed |= section({"Bruits GNSS", "GNSS noise"}, [&] { return gnss_noise(config); });
  changed |= section({"Bruits IMU", "IMU noise"}, [&] { return imu_noise(config); });
  changed |= section({"Filtrage IMU (avant fusion)", "IMU filtering (before fusion)"},
                     [&] { return imu_prefilters(config); });
  changed |= section({"Véhicule (modes orientation)", "Vehicle (orientation modes)"},
                     [&] { return vehicle_options(config); });
  changed |= section({"Mono-antenne (RTS)", "Mono-antenna (RTS)"},
                     [&] { return mono_antenna(config.mono); });
  changed |= section({"Initialisation", "Initialization"}, [&] { return initialisation(config); });
}

}  // namespace vexo
