/*
 * Checks the sound extraction against ffmpeg's decode of the same files, then its background job,
 * its failure texts, its limit on samples and its response to a stop. The direct tests go through
 * extract(), which runs on the calling thread, while the job tests spawn a thread and mostly
 * collect its messages with drain(). Two decoders don't agree bit for bit, so best_match() first
 * finds the shift between the two sounds and then measures how much they differ at that shift. The
 * comparisons run the ffmpeg and ffprobe programs installed on the machine.
 */
#include "audio_pcm/pcm_extraction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "audio_pcm/ffmpeg_pcm.h"
#include "base/thread_retirement.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::engine_sound;

// Nobody reads the progress, but `rx` stays in scope until the return, so the channel keeps its
// receiver throughout. A default stop token can never be triggered, which leaves the cap as the
// one limit a test sets.
Result<AudioPcm> extract(const std::filesystem::path& file,
                         std::size_t max_samples = kPcmMaxSamples) {
  auto [tx, rx] = make_channel<PcmMessage>();
  return extract_pcm_audio_capped(file, tx, std::stop_token{}, max_samples);
}

// The lag of `got` against `want` (got[i] ~ want[i + lag]) with the largest correlation
// within ±`reach` samples, found on half a second from 1 s on, and the signal-to-error ratio
// over all the samples at that lag, in dB.
struct Match {
  long lag = 0;
  double snr_db = 0;
};

Match best_match(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want,
                 long reach) {
  const long n = static_cast<long>(got.size());
  const long m = static_cast<long>(want.size());
  // Visits the pairs that exist in both sounds. Starting at -lag keeps i + lag from going
  // negative: with a lag of -3 and `from` at 0, the first pair is got[3] and want[0].
  const auto over = [&](long lag, long from, long to, auto&& f) {
    for (long i = std::max(from, -lag); i < std::min(to, n) && i + lag < m; ++i) {
      f(got[i], want[i + lag]);
    }
  };
  Match best;
  // Lower than a real correlation can be, negative ones included, so the first lag tried is always
  // taken. On a tie the strict comparison keeps the earlier lag; sounds shorter than 1 s give 0
  // everywhere and so end at -reach.
  double best_corr = -1e300;
  for (long lag = -reach; lag <= reach; ++lag) {
    double corr = 0;
    // The sums are not normalised. They can be compared because each lag covers the same stretch
    // of `got`, provided both sounds last well past 1.5 s.
    over(lag, kPcmRate, kPcmRate * 3 / 2, [&](double a, double b) { corr += a * b; });
    if (corr > best_corr) {
      best_corr = corr;
      best.lag = lag;
    }
  }
  double signal = 0, error = 0;
  over(best.lag, 0, n, [&](double a, double b) {
    signal += b * b;
    error += (a - b) * (a - b);
  });
  // The floor keeps the division defined when the two sounds are identical, giving a very large
  // ratio instead of one over zero.
  best.snr_db = 10 * std::log10(signal / std::max(error, 1e-300));
  return best;
}

struct AgainstFfmpeg {
  // Becomes part of the gtest test name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* what;
  std::filesystem::path file;
};

class ExtractionAgainstFfmpeg : public ::testing::TestWithParam<AgainstFfmpeg> {};

TEST_P(ExtractionAgainstFfmpeg, GivesFfmpegsSamplesFromFfprobesStartTime) {
  const auto& c = GetParam();
  // When ffprobe can't be started its output is empty, which reads as no value, and the test stops
  // here.
  const auto probed = testing::ffprobe_sound(c.file);
  ASSERT_TRUE(probed) << c.file;
  const auto want = testing::ffmpeg_pcm(c.file);
  ASSERT_FALSE(want.empty());

  const auto got = extract(c.file);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->rate, kPcmRate);
  EXPECT_EQ(got->path, c.file);
  // Within half an output sample, so the start time may differ by rounding but not by a whole
  // sample.
  EXPECT_NEAR(got->t0, probed->start_time, 0.5 / kPcmRate);
  // One AAC frame is 1024 samples at the source's rate.
  const double frame = 1024.0 * kPcmRate / probed->sample_rate;
  // Decoders may keep or drop a partly filled frame at the ends. For a 48 kHz source the allowance
  // is 1024 * 22050 / 48000, about 470 output samples.
  EXPECT_LE(std::abs(static_cast<double>(got->samples.size()) - static_cast<double>(want.size())),
            frame);
  // The search reaches well beyond the single sample allowed below, so sound that is a whole frame
  // off shows up as a lag and not merely as a poor ratio.
  const Match match = best_match(got->samples, want, 2048);
  EXPECT_LE(std::abs(match.lag), 1);
  // 30 dB means that the error holds at most a thousandth of the reference's energy.
  EXPECT_GE(match.snr_db, 30.0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExtractionAgainstFfmpeg,
    ::testing::Values(AgainstFfmpeg{"sawtooth", engine_sound("sawtooth_100hz.mp4")},
                      AgainstFfmpeg{"sweep", engine_sound("sweep_50_200.mp4")},
                      AgainstFfmpeg{"noisy_sweep", engine_sound("sweep_noise_50_200.mp4")},
                      // A drone's motors: stereo at 48 kHz, mixed down and resampled.
                      AgainstFfmpeg{"karma", std::filesystem::path(VEXO_REALDATA_DIR) / "gpmf" /
                                                 "gpmf-parser_karma.mp4"}),
    [](const auto& info) { return std::string(info.param.what); });

struct Drained {
  std::vector<PcmMessage> messages;
  bool closed = false;
};

// Returns only once the channel has closed. A value is looked at before the closed flag, so
// messages still queued when the job ends are collected too.
Drained drain(MessageJob<PcmMessage>& job) {
  Drained out;
  for (;;) {
    auto got = job.try_receive();
    if (got.value) {
      out.messages.push_back(std::move(*got.value));
    } else if (got.closed) {
      out.closed = true;
      return out;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

TEST(PcmExtractionJob, ReportsRisingProgressThenDoneLastThenCloses) {
  auto job = spawn_pcm_extraction(engine_sound("sweep_50_200.mp4"));
  const Drained got = drain(job);
  ASSERT_TRUE(got.closed);
  ASSERT_GE(got.messages.size(), 2U);
  float last = 0;
  // Goes through all messages but the last, which must be the result. A result or failure arriving
  // earlier fails the type check.
  for (std::size_t i = 0; i + 1 < got.messages.size(); ++i) {
    const auto* progress = std::get_if<PcmProgress>(&got.messages[i]);
    ASSERT_NE(progress, nullptr) << "message " << i;
    EXPECT_GT(progress->fraction, 0.0f);
    EXPECT_LE(progress->fraction, 1.0f);
    EXPECT_GE(progress->fraction, last);
    last = progress->fraction;
  }
  // 6 s in steps of at least 2 %: no more than 50 reports, and the last near the end.
  EXPECT_LE(got.messages.size() - 1, 50U);
  EXPECT_GT(last, 0.9f);
  const auto* done = std::get_if<PcmDone>(&got.messages.back());
  ASSERT_NE(done, nullptr);
  ASSERT_NE(done->pcm, nullptr);
  EXPECT_NEAR(static_cast<double>(done->pcm->samples.size()), 6.0 * kPcmRate, 1024);
}

// The descriptions contain spaces and punctuation, which gtest names can't, so the instances are
// named by index and `what` appears in the failure messages.
struct FailureCase {
  const char* what;
  const char* file;
  Lang lang;
  const char* text;  // exactly, or nothing for GStreamer's own text
};

class PcmExtractionFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PcmExtractionFailure, EndsTheJobWithItsText) {
  const auto& c = GetParam();
  // Set before the job starts, because the text arrives from the job already in its final
  // language.
  ScopedLang lang(c.lang);
  auto job = spawn_pcm_extraction(engine_sound(c.file));
  const Drained got = drain(job);
  ASSERT_TRUE(got.closed);
  ASSERT_FALSE(got.messages.empty());
  const auto* failed = std::get_if<PcmFailed>(&got.messages.back());
  ASSERT_NE(failed, nullptr) << c.what;
  // GStreamer's wording is its own, so the test asks for some text other than the missing-sound
  // one: the MP3 file does have a sound track.
  if (c.text != nullptr) {
    EXPECT_EQ(failed->text, c.text) << c.what;
  } else {
    EXPECT_FALSE(failed->text.empty()) << c.what;
    EXPECT_NE(failed->text, "pas de son dans cette vidéo") << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PcmExtractionFailure,
    ::testing::Values(
        FailureCase{"an MP3 track: GStreamer's error", "mp3_track.mp4", Lang::Fr, nullptr},
        FailureCase{"no sound track", "no_sound.mp4", Lang::Fr, "pas de son dans cette vidéo"},
        FailureCase{"no sound track, in English", "no_sound.mp4", Lang::En,
                    "no sound in this video"},
        // The file source refuses to start.
        FailureCase{"not a file at all", "missing.mp4", Lang::Fr, "le son ne se décode pas"},
        FailureCase{"not a file at all, in English", "missing.mp4", Lang::En,
                    "the sound does not decode"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(PcmExtraction, SilenceAndAShortSoundStillGiveTheirSamples) {
  const auto silence = extract(engine_sound("silence.mp4"));
  ASSERT_TRUE(silence) << silence.error();
  EXPECT_NEAR(static_cast<double>(silence->samples.size()), 3.0 * kPcmRate, 1024);
  // The decoder's rounding leaves a bit or two here and there, as in ffmpeg's decode.
  const auto peak = [](const std::vector<std::int16_t>& samples) {
    int most = 0;
    // Widening to int first lets the lowest 16-bit value, -32768, have an absolute value.
    for (const std::int16_t s : samples) most = std::max(most, std::abs(int{s}));
    return most;
  };
  EXPECT_LE(peak(silence->samples), peak(testing::ffmpeg_pcm(engine_sound("silence.mp4"))));
  const auto brief = extract(engine_sound("short_40ms.mp4"));
  ASSERT_TRUE(brief) << brief.error();
  EXPECT_NEAR(static_cast<double>(brief->samples.size()), 0.04 * kPcmRate, 1024);
}

TEST(PcmExtraction, FailsOverTheCapWithItsText) {
  ScopedLang lang(Lang::Fr);
  // The sawtooth's 6 s against a cap of 1 s, then of its length less one sample.
  const auto capped = extract(engine_sound("sawtooth_100hz.mp4"), kPcmRate);
  ASSERT_FALSE(capped);
  // The text is fixed and names 3 h even though the cap passed here is 1 s.
  EXPECT_EQ(capped.error(), "bande son trop longue (plus de 3 h)");
  const auto whole = extract(engine_sound("sawtooth_100hz.mp4"));
  ASSERT_TRUE(whole) << whole.error();
  // One sample under the full length must fail, while the exact length succeeds at the end of the
  // test: the cap itself is still allowed.
  const auto tight = extract(engine_sound("sawtooth_100hz.mp4"), whole->samples.size() - 1);
  ASSERT_FALSE(tight);
  lang.set(Lang::En);
  EXPECT_EQ(extract(engine_sound("sawtooth_100hz.mp4"), kPcmRate).error(),
            "sound track too long (over 3 h)");
  EXPECT_TRUE(extract(engine_sound("sawtooth_100hz.mp4"), whole->samples.size()));
}

TEST(PcmExtraction, AStopAlreadyAskedForDecodesNothing) {
  auto [tx, rx] = make_channel<PcmMessage>();
  std::stop_source stop;
  stop.request_stop();
  const auto got = extract_pcm_audio(engine_sound("sawtooth_100hz.mp4"), tx, stop.get_token());
  EXPECT_FALSE(got);
  // No progress was sent either, so the stop is seen before the first report.
  EXPECT_FALSE(rx.try_receive().value);
}

TEST(PcmExtractionJob, DroppedWhileDecodingItsThreadEnds) {
  // Dropped at once and after its first progress: either way its thread is joined, so the
  // decoding saw the stop (a thread that ran on would hold the join).
  { auto job = spawn_pcm_extraction(engine_sound("sweep_50_200.mp4")); }
  {
    auto job = spawn_pcm_extraction(engine_sound("sweep_50_200.mp4"));
    for (;;) {
      auto got = job.try_receive();
      // A closed channel ends the wait as well, otherwise a job that finished without a message
      // would keep this loop turning forever.
      if (got.value || got.closed) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  join_retired_threads();
}

}  // namespace
}  // namespace vexo
