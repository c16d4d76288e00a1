// The engine-speed estimator window in headless frames: its body for each state of the
// video's sound, "outside the sound track" near the track's ends, the rainfall picture made
// once and updated, and the video time the frame hands it.
#include "app/engine_speed/engine_speed_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "app/layout/kind_windows.h"
#include "app/shell_test_support.h"
#include "session/shell/kind_state.h"
#include "testing/headless_frame.h"

namespace vexo {
namespace {

// Two seconds of a 100 Hz tone.
std::shared_ptr<const AudioPcm> tone_pcm() {
  auto pcm = std::make_shared<AudioPcm>();
  pcm->path = "clip.mp4";
  pcm->samples.resize(2 * kPcmRate);
  for (std::size_t i = 0; i < pcm->samples.size(); ++i) {
    pcm->samples[i] = static_cast<std::int16_t>(
        8000.0 * std::sin(2.0 * std::numbers::pi * 100.0 * static_cast<double>(i) / kPcmRate));
  }
  return pcm;
}

struct EstimatorHost : testing::HeadlessFrame {
  EstimatorHost() : HeadlessFrame(testing::HostWindow{.name = "estimator_host"}) {}
  void view() override {
    body_shown = engine_speed_window_contents(analyser, config, texture, video_present, cursor_s);
  }
  EngineSpeedAnalyser analyser;
  AnalyseurConfig config;
  KeptTexture texture;
  bool video_present = true;
  double cursor_s = 1.0;
  EngineSpeedBody body_shown;
};

TEST(EngineSpeedWindow, BodyTellsTheStateOfTheSound) {
  using Message = std::optional<std::string>;
  EstimatorHost h;
  h.video_present = false;
  h.ui.frame(h.body);
  EXPECT_EQ(h.body_shown.message, Message("Pas de vidéo dans cette séance."));

  h.video_present = true;
  h.ui.frame(h.body);
  EXPECT_EQ(h.body_shown.message, Message(""));  // idle: nothing asked yet

  h.analyser.sound = SoundFailed{"clip.mp4", "pas de son dans cette vidéo"};
  h.ui.frame(h.body);
  EXPECT_EQ(h.body_shown.message, Message("Son indisponible : pas de son dans cette vidéo"));

  h.analyser.sound = SoundReady{tone_pcm()};
  h.ui.frame(h.body);
  EXPECT_EQ(h.body_shown.message, std::nullopt);  // the spectrum at 1 s
  // Within nfft / 2 samples of either end there is no spectrum.
  for (const double t : {0.0, 0.04, 1.96, 2.0, -3.0, 50.0}) {
    h.cursor_s = t;
    h.ui.frame(h.body);
    EXPECT_EQ(h.body_shown.message, Message("Hors de la piste son.")) << t;
  }
  {
    ScopedLang english(Lang::En);
    h.ui.frame(h.body);
    EXPECT_EQ(h.body_shown.message, Message("Outside the sound track."));
  }
}

TEST(EngineSpeedWindow, RainfallPictureIsMadeOnceAndUpdatedInPlace) {
  EstimatorHost h;
  h.analyser.sound = SoundReady{tone_pcm()};
  h.config.mode = AnalyseurMode::Rainfall;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.texture.texture);
  const void* first = h.texture.texture.get();
  EXPECT_EQ(h.texture.height, 160);
  EXPECT_EQ(h.ui.textures().live_count(), 1u);
  EXPECT_EQ(h.analyser.rainfall.columns.size(), 160u);
  h.cursor_s = 1.5;
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.texture.texture.get(), first);
  EXPECT_EQ(h.ui.textures().live_count(), 1u);
  const fw::RgbaImage* image =
      h.ui.textures().image(static_cast<ImTextureID>(h.texture.texture.get()));
  ASSERT_NE(image, nullptr);
  // The newest row holds the tone's spectrum; far back in the view, before the track starts,
  // the ground.
  ASSERT_EQ(image->width, h.texture.width);
  const std::size_t last_row = static_cast<std::size_t>(image->width) * 159 * 4;
  EXPECT_EQ(image->pixels[last_row + 3], 255);
  EXPECT_EQ(image->pixels[last_row], 16);
  EXPECT_NE(image->pixels[3], 255);  // heat colours are translucent
}

TEST(EngineSpeedWindow, WindowShowsOnlyWhileOpenInsideItsArea) {
  fw::testing::HeadlessUi ui;
  AppState s;
  AnalyseurConfig& config = s.analysis.analyseur;
  const ImRect area{100, 100, 900, 700};
  const auto frame = [&] { show_kind_windows(kind_state(s), FrameContext{}, area); };
  const char* name = "Estimateur de régime###analyseur_spectre_son";
  ui.frames(2, frame);
  EXPECT_EQ(ui.window_rect(name).GetWidth(), 0.0f);
  config.open = true;
  ScopedLang french(Lang::Fr);
  ui.frames(3, frame);
  const ImRect shown = ui.window_rect(name);
  EXPECT_EQ(shown.GetWidth(), 520.0f);
  EXPECT_EQ(shown.GetHeight(), 320.0f);
  EXPECT_TRUE(area.Contains(shown));
}

TEST(EngineSpeedWindow, VideoTimeIsThePlayersWhileUnlinkedElseTheCursors) {
  AppState s;
  EXPECT_EQ(engine_speed_window_video(s.loaded, s.compare, s.media), std::nullopt);
  s.loaded.session = testing::small_session(50, {"speed"});
  EXPECT_EQ(engine_speed_window_video(s.loaded, s.compare, s.media), std::nullopt);
  VideoWindow& video = s.media.video.emplace();
  video.path = "/videos/onboard.mp4";
  video.offset_s = 2.5;
  video.clock_s = 40.0;
  s.loaded.cursor_time = 3.0;
  std::optional<EngineSpeedVideo> v = engine_speed_window_video(s.loaded, s.compare, s.media);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->path, video.path);
  EXPECT_DOUBLE_EQ(v->time_s, 5.5);
  video.playing = true;  // linked: still the cursor
  EXPECT_DOUBLE_EQ(engine_speed_window_video(s.loaded, s.compare, s.media)->time_s, 5.5);
  video.settings.linked = false;
  EXPECT_DOUBLE_EQ(engine_speed_window_video(s.loaded, s.compare, s.media)->time_s, 40.0);
  // Both clocks known: the session's start counts against the video's.
  video.playing = false;
  video.epoch_utc = 1000.0;
  s.loaded.session->epoch_utc = 1010.0;
  EXPECT_DOUBLE_EQ(engine_speed_window_video(s.loaded, s.compare, s.media)->time_s, 15.5);
}

}  // namespace
}  // namespace vexo
