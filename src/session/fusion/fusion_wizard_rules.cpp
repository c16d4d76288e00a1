/*
 * Holds the fusion wizard's fixed choices and the small edits they make to a configuration or a
 * filter. Nothing here keeps state between calls: the lists are constants handed out as spans, and
 * the edits write straight into the record the caller passes. Range clamping and prefilter picks
 * report whether they count as a change, while applying a preset reports nothing.
 */
#include "session/fusion/fusion_wizard_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace vexo {

namespace {

constexpr std::array kModesOffered{FusionMode::MonoAntenna, FusionMode::Navigation,
                                   FusionMode::Orientation};

// A preset with `sets_imu` false leaves its IMU figures at the default 0.0, which must not reach a
// configuration.
constexpr std::array kPresets{
    FusionPreset{.label = {"IMU grand public (BNO055)", "Consumer IMU (BNO055)"},
                 .gyro_noise = 0.02,
                 .accel_noise = 0.3,
                 .gnss_horiz_std = 1.5,
                 .gnss_vert_std = 3.0,
                 .gnss_vel_std = 0.3},
    FusionPreset{.label = {"IMU tactique", "Tactical IMU"},
                 .gyro_noise = 0.002,
                 .accel_noise = 0.05,
                 .gnss_horiz_std = 0.5,
                 .gnss_vert_std = 1.0,
                 .gnss_vel_std = 0.1},
    FusionPreset{.label = {"GNSS PPK précis", "Precise PPK GNSS"},
                 .sets_imu = false,
                 .gnss_horiz_std = 0.05,
                 .gnss_vert_std = 0.1,
                 .gnss_vel_std = 0.05},
};

// Both start values have to lie inside the range `prefilter_range` gives for their kind.
constexpr double kLowPassStartHz = 5.0;
constexpr double kMovingAverageStartMs = 100.0;

}  // namespace

FusionText fusion_mode_label(FusionMode mode) {
  switch (mode) {
    case FusionMode::Orientation:
      return {"Orientation (IMU + cap GPS)", "Orientation (IMU + GPS heading)"};
    case FusionMode::Navigation:
      return {"Navigation GNSS/INS", "GNSS/INS navigation"};
    case FusionMode::MonoAntenna:
      return {"Dérive / roulis / tangage (RTS)", "Sideslip / roll / pitch (RTS)"};
  }
  // Reached only by a value outside the enumeration; the texts are then empty strings, not null
  // pointers.
  return {};
}

std::span<const FusionMode> fusion_modes_offered() {
  return kModesOffered;
}

bool bring_into_range(double& value, const FieldRange& range) {
  if (std::isnan(value)) return false;
  const double kept = std::clamp(value, range.min, range.max);
  // A value of -2 in the range 0 to 30 becomes 0 and returns true; the next call finds 0 unchanged
  // and returns false.
  if (kept == value) return false;
  value = kept;
  return true;
}

std::span<const FusionPreset> fusion_presets() {
  return kPresets;
}

void apply_fusion_preset(FusionConfig& config, const FusionPreset& preset) {
  // Picking the PPK preset after the tactical one keeps 0.002 and 0.05 for the IMU, while the
  // horizontal GNSS figure goes from 0.5 to 0.05.
  if (preset.sets_imu) {
    config.gyro_noise = preset.gyro_noise;
    config.accel_noise = preset.accel_noise;
  }
  config.gnss_horiz_std = preset.gnss_horiz_std;
  config.gnss_vert_std = preset.gnss_vert_std;
  config.gnss_vel_std = preset.gnss_vel_std;
}

FusionText prefilter_kind_label(PrefilterKind kind) {
  switch (kind) {
    case PrefilterKind::None:
      return {"Aucun", "None"};
    case PrefilterKind::LowPass:
      return {"Passe-bas", "Low-pass"};
    case PrefilterKind::MovingAverage:
      return {"Moyenne mobile", "Moving avg"};
  }
  return {};
}

PrefilterKind prefilter_kind(const Filter& filter) {
  // The cast holds only while `PrefilterKind` lists the kinds in the order of the alternatives of
  // `Filter`; reordering one means reordering the other.
  return static_cast<PrefilterKind>(filter.index());
}

bool choose_prefilter(Filter& filter, PrefilterKind kind) {
  if (kind == PrefilterKind::None) {
    filter = FilterNone{};
    return true;
  }
  // A low-pass set to 12 Hz stays at 12 when picked again, but going to the moving average and
  // back restarts it at 5 Hz.
  if (prefilter_kind(filter) == kind) return false;
  if (kind == PrefilterKind::LowPass) {
    filter = FilterLowPass{kLowPassStartHz};
  } else {
    filter = FilterMovingAverage{kMovingAverageStartMs};
  }
  return true;
}

FieldRange prefilter_range(PrefilterKind kind) {
  // `None` falls to the low-pass range, so a caller gets a usable range for it too.
  return kind == PrefilterKind::MovingAverage ? kMovingAverageRange : kLowPassRange;
}

std::string fusion_noise_summary(const FusionConfig& config) {
  // Two decimals are shown, so a deviation of 0.004 reads as 0.00 although the configuration keeps
  // its full value.
  return fmt::format("σ GPS ≈ {:.2f} m (H) / {:.2f} m (V) · σ vitesse {:.2f} m/s",
                     config.gnss_horiz_std, config.gnss_vert_std, config.gnss_vel_std);
}

}  // namespace vexo
