/*
 * Tests a decoding self-test from its smallest parts up: the format of single lines, the wait for
 * a first picture on a simulated clock, then whole reports over the three backends. The last two
 * tests run the complete command, which returns a status, prints the report and leaves it in a
 * file. They share that file's path, which self_test_report_path returns.
 */
#include "video_gst/video_self_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "testing/temp_dir.h"
#include "video_gst/gst_pipeline.h"

namespace vexo {
namespace {

std::vector<std::string> lines_of(const std::string& report) {
  // A newline at the end of the report adds no empty line: "a\nb\n" gives two lines, so the counts
  // below are of lines with text or blank lines inside the report.
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(VideoSelfTest, LabelsArePaddedToTwentySixCharactersNotBytes) {
  // "GStreamer · processeur" is 22 characters but 23 bytes in UTF-8, as the dot takes two. It gets
  // 4 spaces of padding and 1 separator. The 30-character label is not cut and gets the separator
  // alone.
  const std::pair<const char*, const char*> cases[] = {
      {"GStreamer · processeur", "GStreamer · processeur     x"},
      {"GStreamer · VA-API", "GStreamer · VA-API         x"},
      {"a label longer than twenty-six", "a label longer than twenty-six x"},
  };
  for (const auto& [label, line] : cases) EXPECT_EQ(self_test_backend_line(label, "x"), line);
}

TEST(VideoSelfTest, AFramesOutcomeHasFixedDecimals) {
  // Values are rounded and padded to fixed places: 0.4567 becomes 0.46, and in the next case 2
  // becomes 2.000.
  EXPECT_EQ(self_test_frame_outcome(854, 480, 1.001, 0.4567), "image 854×480 à 1.001 s, en 0.46 s");
  EXPECT_EQ(self_test_frame_outcome(320, 240, 2, 12), "image 320×240 à 2.000 s, en 12.00 s");
}

// The two closing feeds differ only in whether an error text is set. With Nothing the sender stays
// alive, so the channel remains open and only the time limit can end the wait.
enum class Feed { Frame, CloseQuietly, CloseWithError, Nothing };

struct PollCase {
  Feed feed;
  const char* outcome;
  bool decoded;
};

// The clock moves 1 s per look, so the 20 s limit passes after 21 looks without any wait.
TEST(VideoSelfTest, WaitingForTheFirstPictureEndsOnEachOutcome) {
  const PollCase cases[] = {
      {Feed::Frame, "image 320×240 à 1.000 s, en 0.00 s", true},
      {Feed::CloseQuietly, "aucune image", false},
      {Feed::CloseWithError, "échec — the decoder broke", false},
      {Feed::Nothing, "aucune image en 20 s", false},
  };
  for (const auto& c : cases) {
    auto [tx, rx] = make_bounded_channel<kelo::video::Nv12Frame>(4);
    kelo::video::SharedText first_error;
    if (c.feed == Feed::Frame) {
      kelo::video::Nv12Frame frame;
      frame.width = 320;
      frame.height = 240;
      frame.time_s = 1.0;
      ASSERT_TRUE(tx.send(std::move(frame)));
    }
    if (c.feed == Feed::CloseWithError) first_error.text = "the decoder broke";
    if (c.feed != Feed::Nothing && c.feed != Feed::Frame) {
      // Moving the sender into this block's local destroys it at the closing brace, which closes
      // the channel before the wait begins.
      auto gone = std::move(tx);
    }
    SelfTestClock clock;
    // Time starts at the clock's own start and moves only in sleep, hence the "en 0.00 s" of the
    // picture that is already waiting.
    auto now = clock.started;
    int sleeps = 0;
    clock.now = [&] { return now; };
    clock.sleep = [&](std::chrono::milliseconds) {
      ++sleeps;
      now += std::chrono::seconds(1);
    };
    const SelfTestAttempt attempt =
        wait_first_frame(rx, first_error, clock, std::chrono::seconds(20));
    EXPECT_EQ(attempt.outcome, c.outcome);
    EXPECT_EQ(attempt.decoded, c.decoded);
    // After 20 sleeps exactly 20 s have passed and the wait still goes on; the 21st sleep ends it.
    // The other feeds end without a single sleep.
    EXPECT_EQ(sleeps, c.feed == Feed::Nothing ? 21 : 0);
  }
}

TEST(VideoSelfTest, TheRealFileDecodesOnTheProcessorAtTheFirstPictureFromOneSecond) {
  const std::string path = VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4";
  // Neither 0 nor 1, so the status checked below must have been written by the call.
  int status = -1;
  const auto lines = lines_of(video_self_test_report(path, status));
  EXPECT_EQ(status, 0);
  // Five header lines come first, then one line per backend: VA-API, NVDEC and the processor.
  ASSERT_EQ(lines.size(), 8U);
  EXPECT_TRUE(
      std::regex_match(lines[0], std::regex("VexoViewer v[0-9]{4} — essai GStreamer \\(x86_64\\)")))
      << lines[0];
  EXPECT_EQ(lines[1], "fichier  : " + path);
  EXPECT_EQ(lines[2], "greffons : ceux du GStreamer installé");
  // rfind with position 0 can match only at the start, so this is a prefix test. The version's
  // remainder, the element list and the hardware outcomes depend on the machine and are left open.
  EXPECT_EQ(lines[3].rfind("version  : GStreamer 1.", 0), 0U) << lines[3];
  EXPECT_EQ(lines[4].rfind("éléments : ", 0), 0U) << lines[4];
  EXPECT_EQ(lines[5].rfind("GStreamer · VA-API         ", 0), 0U) << lines[5];
  EXPECT_EQ(lines[6].rfind("GStreamer · NVDEC          ", 0), 0U) << lines[6];
  // ffprobe's first picture from 1 s on is at 1.001 s; the one before it (0.968 s) is still on
  // screen at 1 s, and the accurate seek delivers it first, its time clipped to the start.
  EXPECT_TRUE(std::regex_match(
      lines[7],
      std::regex("GStreamer · processeur     image 854×480 à 1\\.000 s, en [0-9]+\\.[0-9]{2} s")))
      << lines[7];
}

TEST(VideoSelfTest, AnEmptyPathFailsOnEveryBackend) {
  int status = -1;
  const auto lines = lines_of(video_self_test_report("", status, std::chrono::seconds(1)));
  EXPECT_EQ(status, 1);
  ASSERT_EQ(lines.size(), 8U);
  EXPECT_EQ(lines[1], "fichier  : ");
  for (std::size_t i = 5; i < 8; ++i) {
    EXPECT_NE(lines[i].find(" échec — "), std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].find("le pipeline ne démarre pas"), std::string::npos) << lines[i];
  }
}

TEST(VideoSelfTest, RunWritesTheReportItPrints) {
  ::testing::internal::CaptureStdout();
  // An empty path makes each backend fail, yet a report is still printed and written.
  const int status = run_video_self_test("");
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  std::ifstream in(self_test_report_path());
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, printed);
}

// The report's name in the shared temporary folder is known to every user: a link planted
// there is replaced, never written through.
TEST(VideoSelfTest, ALinkAtTheReportsNameIsReplacedNotFollowed) {
  const TempDir dir("vexo_self_test_link");
  const auto victim = dir / "victim.txt";
  std::ofstream(victim) << "kept";
  std::error_code ec;
  // Creating the link fails if the name is taken, so an earlier report is removed first. The error
  // code keeps a failed removal from throwing.
  std::filesystem::remove(self_test_report_path(), ec);
  std::filesystem::create_symlink(victim, self_test_report_path());
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_video_self_test(""), 1);
  (void)::testing::internal::GetCapturedStdout();
  // is_symlink examines the name itself without following it, so this shows the link is gone. The
  // unchanged "kept" below shows that nothing was written through it.
  EXPECT_FALSE(std::filesystem::is_symlink(self_test_report_path()));
  std::ifstream in(victim);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "kept");
}

}  // namespace
}  // namespace vexo
