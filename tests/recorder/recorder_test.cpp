// The recorder's handle and the recordings that end before any file exists.

#include "recorder/recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "base/thread_retirement.h"
#include "i18n/i18n.h"
#include "record_frames.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Runs a recorder handle through start, send and stop in cases that must leave the output
// directory empty, and pins the send results and error texts the caller sees. The tests mostly use
// the real recording thread; one builds a handle by hand around a channel that nothing drains, so
// the moment it fills is fixed. The language setting outlives a test, so teardown puts French
// back.
class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = tmp_.path(); }
  void TearDown() override {
    set_language(Lang::Fr);
    fs::remove_all(dir_);
  }
  TempDir tmp_{"vexo_recorder_test"};
  fs::path dir_;
};

TEST_F(RecorderTest, NothingRecordedLeavesNoFileAndSaysSoInEitherLanguage) {
  struct Case {
    Lang lang;
    std::size_t side;  // 0: no frame at all
    const char* text;
  };
  // With side 14 three frames are sent, yet the text for an empty recording is still expected:
  // frames that small leave nothing recorded.
  const Case cases[] = {{Lang::Fr, 0, "Aucune frame enregistrée."},
                        {Lang::En, 0, "No frame recorded."},
                        {Lang::Fr, 14, "Aucune frame enregistrée."}};
  for (const auto& c : cases) {
    set_language(c.lang);
    const fs::path path = dir_ / "out.mp4";
    Recorder rec = start_recorder(path, 30);
    if (c.side > 0) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_NE(send_frame(rec, testing::noise_frame(c.side, c.side, i)), FrameSend::ended);
      }
    }
    const auto result = stop_recorder(std::move(rec));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.text);
    EXPECT_TRUE(fs::is_empty(dir_)) << "a file was left for side " << c.side;
  }
}

TEST_F(RecorderTest, AnOversizedFirstFrameEndsTheRecordingWithTheEncodersText) {
  const fs::path path = dir_ / "out.mp4";
  Recorder rec = start_recorder(path, 30);
  // 4000 exceeds the 3840 limit although 2000 fits. The send only queues the frame, so it reports
  // sent; the refusal surfaces later, on the thread.
  ASSERT_EQ(send_frame(rec, RecordFrame{std::vector<std::uint8_t>(4000 * 2000 * 3), 4000, 2000}),
            FrameSend::sent);
  // The thread ends on its own: later frames are refused as ended, never queued for nothing.
  FrameSend later = FrameSend::sent;
  // The thread ends at its own pace, so poll; 2000 tries with 5 ms sleeps bound the wait to about
  // ten seconds.
  for (int i = 0; i < 2000 && later != FrameSend::ended; ++i) {
    later = send_frame(rec, testing::noise_frame(16, 16, i));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(later, FrameSend::ended);
  const auto result = stop_recorder(std::move(rec));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "encodage : Encoder max resolution 3840x2160 horizontal or 2160x3840 vertical");
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RecorderTest, AStoppedHandleSaysItIsAlreadyStopped) {
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    set_language(lang);
    Recorder rec = start_recorder(dir_ / "out.mp4", 30);
    Recorder taken = std::move(rec);
    (void)stop_recorder(std::move(taken));
    const auto again = stop_recorder(std::move(rec));  // NOLINT: the moved-from handle
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), lang == Lang::En ? "already stopped" : "déjà arrêté");
  }
}

TEST_F(RecorderTest, AFullChannelDropsTheFrameWithoutWaitingAndTheNextOneCarriesTheCount) {
  // A handle whose channel nobody reads: the sends must fill it, then refuse.
  Recorder rec;
  // This handle does not come from start_recorder, so its drop counter and channel are put in by
  // hand.
  rec.dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto [tx, rx] = make_bounded_channel<QueuedFrame>(kRecordChannelFrames);
  rec.frames.emplace(std::move(tx));
  for (std::size_t i = 0; i < kRecordChannelFrames; ++i) {
    ASSERT_EQ(send_frame(rec, testing::noise_frame(16, 16, 1)), FrameSend::sent) << i;
  }
  EXPECT_EQ(send_frame(rec, testing::noise_frame(16, 16, 2)), FrameSend::dropped);
  EXPECT_EQ(send_frame(rec, testing::noise_frame(16, 16, 3)), FrameSend::dropped);
  EXPECT_EQ(rec.dropped->load(), 2u);
  // Taking one frame frees one place, so the next send succeeds and carries the two drops.
  ASSERT_TRUE(rx.try_receive().value);
  ASSERT_EQ(send_frame(rec, testing::noise_frame(16, 16, 4)), FrameSend::sent);
  // No frame here carries 99, so a loop that reads nothing fails the check below.
  std::uint64_t last_count = 99;
  while (auto got = rx.try_receive().value) last_count = got->dropped_before;
  EXPECT_EQ(last_count, 2u);
  { auto gone = std::move(rx); }
  // The receiver died with the block above, so a closed channel gives ended, not dropped.
  EXPECT_EQ(send_frame(rec, testing::noise_frame(16, 16, 5)), FrameSend::ended);
}

TEST_F(RecorderTest, ADroppedRecorderHandsItsThreadToTheJoiner) {
  {
    Recorder rec = start_recorder(dir_ / "out.mp4", 30);
    EXPECT_EQ(send_frame(rec, testing::noise_frame(14, 14, 1)), FrameSend::sent);
  }
  // Join before looking at the directory: until then the thread could still be working.
  join_retired_threads();  // the thread saw the channel close and ended
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace vexo
