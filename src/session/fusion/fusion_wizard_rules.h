#pragma once
// The rules of the fusion wizard that need no drawing: the steps and how Back and Next move
// between them, the ranges the numeric fields keep their values in, the presets, the choice of
// a prefilter kind and the preview's summary line.

#include <cstdint>
#include <span>
#include <string>

#include "data/filter.h"
#include "data/fusion_config.h"
#include "i18n/i18n.h"

namespace vexo {

// A French text and its English counterpart.
struct FusionText {
  const char* fr = "";
  const char* en = "";
  const char* now() const { return translate(fr, en); }
};

// [SECTION] Steps: 0 inputs, 1 noise, 2 preview.
inline constexpr std::uint8_t kFusionLastStep = 2;

// A stored step past the preview shows the preview.
constexpr std::uint8_t clamp_fusion_step(std::uint8_t step) {
  return step > kFusionLastStep ? kFusionLastStep : step;
}
constexpr bool fusion_step_has_back(std::uint8_t step) {
  return step > 0;
}
constexpr bool fusion_step_has_next(std::uint8_t step) {
  return step < kFusionLastStep;
}

FusionText fusion_mode_label(FusionMode mode);
// The modes in the order the mode list offers them.
std::span<const FusionMode> fusion_modes_offered();

// [SECTION] Field ranges
struct FieldRange {
  double min = 0.0;
  double max = 0.0;
  double speed = 1.0;  // drag change per point
};
inline constexpr FieldRange kFusionNumberRange{0.0, 1e9, 0.0005};
inline constexpr FieldRange kStraightRelaxRange{0.0, 30.0, 0.05};
inline constexpr FieldRange kLowPassRange{0.01, 1000.0, 0.1};
inline constexpr FieldRange kMovingAverageRange{1.0, 60000.0, 1.0};

// Brings a value read from elsewhere (a layout file) into the range; true when it moved. A
// NaN is left as it is: clamping cannot place it, and reporting it would rerun every frame.
bool bring_into_range(double& value, const FieldRange& range);

// [SECTION] Presets
struct FusionPreset {
  FusionText label;
  bool sets_imu = true;  // false: the IMU noise figures stay as they are
  double gyro_noise = 0.0;
  double accel_noise = 0.0;
  double gnss_horiz_std = 0.0;
  double gnss_vert_std = 0.0;
  double gnss_vel_std = 0.0;
};

// In the order of their buttons.
std::span<const FusionPreset> fusion_presets();
void apply_fusion_preset(FusionConfig& config, const FusionPreset& preset);

// [SECTION] Prefilters
enum class PrefilterKind : std::uint8_t { None, LowPass, MovingAverage };

FusionText prefilter_kind_label(PrefilterKind kind);
PrefilterKind prefilter_kind(const Filter& filter);
// What picking a kind does: "None" always counts as a change; another kind starts from its
// start value (5 Hz, 100 ms) only when the filter is of a different kind, and the same kind
// keeps the value the user set. True when the pick counts as a change.
bool choose_prefilter(Filter& filter, PrefilterKind kind);
// The range of the filter's parameter field.
FieldRange prefilter_range(PrefilterKind kind);

// [SECTION] Preview
// "σ GPS ≈ 3.00 m (H) / 5.00 m (V) · σ vitesse 0.30 m/s", before localize_numbers; the
// same words in both languages.
std::string fusion_noise_summary(const FusionConfig& config);

}  // namespace vexo
