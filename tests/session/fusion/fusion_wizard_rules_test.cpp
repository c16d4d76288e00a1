// The fusion wizard's rules: presets write their own figures and nothing else, picking a
// prefilter kind keeps a value the user set, stored values are brought into their fields'
// ranges (a NaN is not chased every frame), the steps and the preview's summary line.
#include "session/fusion/fusion_wizard_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Finds a preset by its exact French label. An unknown label records a test failure but still
// returns the first preset, so the caller has a valid reference and the rest of the test runs.
const FusionPreset& preset_named(std::string_view fr) {
  for (const FusionPreset& p : fusion_presets()) {
    if (fr == p.label.fr) return p;
  }
  ADD_FAILURE() << "no preset " << fr;
  return fusion_presets().front();
}

// The three presets are applied one after another to the same config, so each check also shows
// what the earlier ones left behind.
TEST(FusionPresets, WriteTheirFiguresAndLeaveTheRest) {
  ASSERT_EQ(fusion_presets().size(), 3u);
  EXPECT_STREQ(fusion_presets()[0].label.fr, "IMU grand public (BNO055)");
  EXPECT_STREQ(fusion_presets()[2].label.en, "Precise PPK GNSS");

  FusionConfig config;
  // A figure outside the presets, set to an easily recognised value before the first one is
  // applied; the last check of the test reads it back.
  config.gyro_bias_std = 0.7;
  apply_fusion_preset(config, preset_named("IMU grand public (BNO055)"));
  EXPECT_EQ(config.gyro_noise, 0.02);
  EXPECT_EQ(config.accel_noise, 0.3);
  EXPECT_EQ(config.gnss_horiz_std, 1.5);
  EXPECT_EQ(config.gnss_vert_std, 3.0);
  EXPECT_EQ(config.gnss_vel_std, 0.3);

  // The precise GNSS after the tactical IMU keeps the tactical IMU's noise.
  apply_fusion_preset(config, preset_named("IMU tactique"));
  apply_fusion_preset(config, preset_named("GNSS PPK précis"));
  // After the third preset the two IMU noises still hold the tactical figures, while the three
  // GNSS deviations have been replaced.
  EXPECT_EQ(config.gyro_noise, 0.002);
  EXPECT_EQ(config.accel_noise, 0.05);
  EXPECT_EQ(config.gnss_horiz_std, 0.05);
  EXPECT_EQ(config.gnss_vert_std, 0.1);
  EXPECT_EQ(config.gnss_vel_std, 0.05);
  EXPECT_EQ(config.gyro_bias_std, 0.7);
}

// The returned flag says whether the choice counts as a change, which is not the same as the
// filter differing: picking none over none returns true and leaves the filter equal. Picking the
// kind already in place returns false for the low-pass and the average, and their value stays.
TEST(FusionPrefilter, ChoosingAKind) {
  const struct {
    const char* what;
    Filter before;
    PrefilterKind picked;
    Filter after;
    bool change;
  } cases[] = {
      {"none again still counts", FilterNone{}, PrefilterKind::None, FilterNone{}, true},
      {"none drops a low-pass", FilterLowPass{12.0}, PrefilterKind::None, FilterNone{}, true},
      {"low-pass from an average starts at 5 Hz", FilterMovingAverage{250.0},
       PrefilterKind::LowPass, FilterLowPass{5.0}, true},
      {"low-pass again keeps the user's cutoff", FilterLowPass{12.0}, PrefilterKind::LowPass,
       FilterLowPass{12.0}, false},
      {"average from none starts at 100 ms", FilterNone{}, PrefilterKind::MovingAverage,
       FilterMovingAverage{100.0}, true},
      {"average again keeps its window", FilterMovingAverage{40.0}, PrefilterKind::MovingAverage,
       FilterMovingAverage{40.0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Filter filter = c.before;
    EXPECT_EQ(choose_prefilter(filter, c.picked), c.change);
    EXPECT_EQ(filter, c.after);
    // The kind read back from the filter must agree with the pick in every case, including those
    // where nothing was rewritten.
    EXPECT_EQ(prefilter_kind(filter), c.picked);
  }
}

// An out-of-range value moves to the nearest limit and the call returns true, so 45 s of
// relaxation becomes 30 and an infinite noise becomes 1e9. A value already inside stays as it is
// and returns false.
TEST(FusionFieldRanges, StoredValuesAreBroughtIn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    FieldRange range;
    double value;
    double kept;
    bool moved;
  } cases[] = {
      {"negative noise", kFusionNumberRange, -0.5, 0.0, true},
      {"huge noise", kFusionNumberRange, 2e9, 1e9, true},
      {"inside", kFusionNumberRange, 0.3, 0.3, false},
      {"relaxation past 30 s", kStraightRelaxRange, 45.0, 30.0, true},
      {"zero cutoff", kLowPassRange, 0.0, 0.01, true},
      {"long average", kMovingAverageRange, 100000.0, 60000.0, true},
      {"infinite", kFusionNumberRange, std::numeric_limits<double>::infinity(), 1e9, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double v = c.value;
    EXPECT_EQ(bring_into_range(v, c.range), c.moved);
    EXPECT_EQ(v, c.kept);
  }
  // NaN stays out of the table because it compares unequal to itself, so the equality check on the
  // kept value would fail. It must be left alone and reported as not moved.
  double v = nan;
  EXPECT_FALSE(bring_into_range(v, kFusionNumberRange));
  EXPECT_TRUE(std::isnan(v));
  // The range looked up by kind has the same upper limit that brought the 100000 ms average down
  // to 60000.
  EXPECT_EQ(prefilter_range(PrefilterKind::MovingAverage).max, 60000.0);
  EXPECT_EQ(prefilter_range(PrefilterKind::LowPass).speed, 0.1);
}

// There are three steps, 0 to 2, and a number past the end lands on the last one. Back is missing
// only on the first step and next only on the last.
TEST(FusionSteps, ClampAndNavigation) {
  EXPECT_EQ(clamp_fusion_step(0), 0);
  EXPECT_EQ(clamp_fusion_step(2), 2);
  EXPECT_EQ(clamp_fusion_step(200), 2);
  const struct {
    std::uint8_t step;
    bool back, next;
  } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
  for (const auto& c : cases) {
    // The cast makes the trace print a number; a std::uint8_t would be streamed as a character.
    SCOPED_TRACE(int(c.step));
    EXPECT_EQ(fusion_step_has_back(c.step), c.back);
    EXPECT_EQ(fusion_step_has_next(c.step), c.next);
  }
}

TEST(FusionPreview, SummaryKeepsItsWordsAndLocalizesItsNumbers) {
  const FusionConfig defaults;
  // The summary is built with decimal points before a language is chosen, and localize_numbers
  // adapts it afterwards.
  const std::string summary = fusion_noise_summary(defaults);
  EXPECT_EQ(summary, "σ GPS ≈ 3.00 m (H) / 5.00 m (V) · σ vitesse 0.30 m/s");
  ScopedLang lang(Lang::Fr);
  EXPECT_EQ(localize_numbers(summary), "σ GPS ≈ 3,00 m (H) / 5,00 m (V) · σ vitesse 0,30 m/s");
  lang.set(Lang::En);
  // In English the decimal point is already right, so the text must come back unchanged, French
  // words included.
  EXPECT_EQ(localize_numbers(summary), summary);
  EXPECT_STREQ(fusion_mode_label(FusionMode::MonoAntenna).now(), "Sideslip / roll / pitch (RTS)");
}

}  // namespace
}  // namespace vexo
