/*
 * Puts the rule that keeps the sound in step with the picture through a table of inputs, with no
 * pipeline built. Each row gives sound_step the pipeline's current and pending state, its
 * position, whether the picture plays and the video time, then compares the seek and the state
 * request that come back. A second test calls sound_seek_position_ns directly with times no int64
 * count of nanoseconds can hold.
 */
#include "video_son/sound_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace vexo {
namespace {

constexpr GstState kNull = GST_STATE_NULL;
constexpr GstState kReady = GST_STATE_READY;
constexpr GstState kPaused = GST_STATE_PAUSED;
constexpr GstState kPlaying = GST_STATE_PLAYING;
// GStreamer's value for no change under way: a row with it as pending has a settled pipeline.
constexpr GstState kNone = GST_STATE_VOID_PENDING;

TEST(SoundStep, SeeksBeyondTheDriftAndAsksForTheStateThePictureNeeds) {
  struct Case {
    const char* name;
    GstState current;
    GstState pending;
    std::optional<double> position_s;
    bool playing;
    double video_time_s;
    // Empty means no seek is expected, whereas 0 is a real seek to the start.
    std::optional<std::int64_t> seek_ns;
    std::optional<GstState> request;
  } cases[] = {
      {"preroll still pending", kReady, kPaused, std::nullopt, true, 3.0, {}, {}},
      {"a change still pending", kPaused, kPlaying, 0.0, true, 3.0, {}, {}},
      {"at NULL", kNull, kNone, std::nullopt, true, 3.0, {}, {}},
      {"at READY", kReady, kNone, std::nullopt, true, 3.0, {}, {}},
      {"prerolled, position unknown", kPaused, kNone, std::nullopt, true, 3.0, 3'000'000'000,
       kPlaying},
      {"prerolled at 0, video at 3 s", kPaused, kNone, 0.0, true, 3.0, 3'000'000'000, kPlaying},
      {"prerolled close enough", kPaused, kNone, 2.9, true, 3.0, {}, kPlaying},
      {"exactly 0.25 s behind", kPlaying, kNone, 10.0, true, 10.25, {}, {}},
      {"exactly 0.25 s ahead", kPlaying, kNone, 10.25, true, 10.0, {}, {}},
      {"just beyond 0.25 s behind", kPlaying, kNone, 10.0, true, 10.2500001, 10'250'000'100, {}},
      {"just beyond 0.25 s ahead", kPlaying, kNone, 10.2500001, true, 10.0, 10'000'000'000, {}},
      {"the user jumped 10 s", kPlaying, kNone, 20.0, true, 30.0, 30'000'000'000, {}},
      {"a negative time seeks to 0", kPlaying, kNone, 1.0, true, -4.0, 0, {}},
      {"a time that is not a number seeks to 0", kPaused, kNone, std::nullopt, true,
       std::numeric_limits<double>::quiet_NaN(), 0, kPlaying},
      {"rounded to the nanosecond", kPaused, kNone, std::nullopt, true, 1.0000000006, 1'000'000'001,
       kPlaying},
      {"paused picture, playing sound", kPlaying, kNone, 5.0, false, 9.0, {}, kPaused},
      {"paused picture, paused sound", kPaused, kNone, 5.0, false, 9.0, {}, {}},
      {"paused picture, change pending", kPlaying, kPaused, 5.0, false, 9.0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SoundStep step =
        sound_step(c.current, c.pending, c.position_s, c.playing, c.video_time_s);
    EXPECT_EQ(step.seek_ns, c.seek_ns);
    EXPECT_EQ(step.request, c.request);
  }
}

// 1e300 s is far beyond an int64 of nanoseconds, and converting such a double directly would be
// undefined; the result must stay positive, while the infinities give 0 as NaN does.
TEST(SoundStep, FarTimesStayWithinTheNanosecondRange) {
  EXPECT_GT(sound_seek_position_ns(1e300), 0);
  EXPECT_EQ(sound_seek_position_ns(-std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(sound_seek_position_ns(std::numeric_limits<double>::infinity()), 0);
}

}  // namespace
}  // namespace vexo
