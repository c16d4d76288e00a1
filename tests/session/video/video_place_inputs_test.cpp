// The comparison as the video's places read it: the main session under its file name with
// the window's own video, the compared files with the videos they came with, the entries
// with their colours as the interface packs them.

#include "session/video/video_place_inputs.h"

#include <gtest/gtest.h>

#include <chrono>

#include "video_player/video_player.h"

namespace vexo {
namespace {

// Red goes into the lowest byte, then green, then blue, with alpha on top, so the hexadecimal
// values read in the reverse order of the struct. {10, 20, 30, 0} has the bytes 0a, 14, 1e and 00
// and packs to 0x001e140a.
TEST(VideoPlaceInputs, ColoursArePackedRedFirst) {
  const struct {
    CurveColor colour;
    std::uint32_t packed;
  } cases[] = {
      {{255, 0, 0, 255}, 0xff0000ffu},
      {{0, 255, 0, 255}, 0xff00ff00u},
      {{0, 0, 255, 128}, 0x80ff0000u},
      {{10, 20, 30, 0}, 0x001e140au},
  };
  for (const auto& c : cases) EXPECT_EQ(packed_rgba(c.colour), c.packed);
}

// Keeps the arguments of video_place_inputs alive together. The result points into loaded and
// compare, so a test must hold the fixture for as long as it reads a dataset or laps through a
// PlaceInputs.
struct Fixture {
  LoadedSession loaded;
  Comparison compare;
  VideoWindow window;
};

// Covers one lap of the main session, a whole file that has a video, and a lap of a file that has
// none. CompareFile holds an index into compared_files, so reordering that list changes what the
// entries refer to.
Fixture compared_run() {
  Fixture f;
  f.loaded.session = Dataset{};
  f.loaded.session->source = "/logs/day1/run.v3d";
  f.loaded.session_laps = {Lap{1, 0, 60}, Lap{2, 60, 125}};
  f.loaded.cursor_time = 12.5;
  f.window = new_video_window(VideoSource{"/videos/onboard.mp4", 1000.0, 0.5, false});
  ComparedFile with_video;
  with_video.display_name = "other.mp4";
  with_video.video_origin = VideoSource{"/videos/other.mp4", 2000.0, -1.0, true};
  with_video.laps = {Lap{1, 5, 70}};
  with_video.dataset.time = {0.0, 0.5, 1.0};  // a whole file shows only with samples
  ComparedFile without_video;
  without_video.display_name = "logger.csv";
  f.compare.compare_mode = true;
  f.compare.compared_files = {std::move(with_video), std::move(without_video)};
  f.compare.compared_entries = {
      ComparedEntry{CompareMain{}, 1, 0.25, CurveColor{10, 20, 30, 255}},
      ComparedEntry{CompareFile{0}, std::nullopt, -2.0, CurveColor{255, 0, 0, 128}},
      ComparedEntry{CompareFile{1}, 0, 0.0, CurveColor{0, 0, 255, 255}},
  };
  return f;
}

TEST(VideoPlaceInputs, SessionsAndEntriesComeFromTheComparison) {
  const Fixture f = compared_run();
  const PlaceInputs in = video_place_inputs(f.loaded, f.compare, f.window);
  ASSERT_TRUE(in.main);
  // Addresses are compared, not contents: the dataset must be referred to in place, not copied.
  // The laps and the compared files are checked the same way.
  EXPECT_EQ(in.main->dataset, &*f.loaded.session);
  EXPECT_EQ(in.main->title, "run.v3d");
  EXPECT_EQ(in.main->laps, &f.loaded.session_laps);
  ASSERT_TRUE(in.main->video);
  EXPECT_EQ(in.main->video->path, f.window.path);
  EXPECT_EQ(in.main->video->epoch_utc, 1000.0);
  EXPECT_EQ(in.main->video->offset_s, 0.5);

  ASSERT_EQ(in.files.size(), 2u);
  EXPECT_EQ(in.files[0].dataset, &f.compare.compared_files[0].dataset);
  EXPECT_EQ(in.files[0].title, "other.mp4");
  EXPECT_EQ(in.files[0].laps, &f.compare.compared_files[0].laps);
  ASSERT_TRUE(in.files[0].video);
  EXPECT_EQ(in.files[0].video->path, "/videos/other.mp4");
  EXPECT_TRUE(in.files[0].video->spherical);
  EXPECT_EQ(in.files[1].title, "logger.csv");
  EXPECT_FALSE(in.files[1].video);  // a file without a video of its own gets no place

  ASSERT_EQ(in.entries.size(), 3u);
  EXPECT_EQ(in.entries[0].file, std::nullopt);
  EXPECT_EQ(in.entries[0].lap, 1u);
  EXPECT_EQ(in.entries[0].time_offset, 0.25);
  // {10, 20, 30, 255} packed: alpha ff on top, then 1e, 14 and 0a.
  EXPECT_EQ(in.entries[0].colour, 0xff1e140au);
  EXPECT_EQ(in.entries[1].file, 0u);
  EXPECT_EQ(in.entries[1].lap, std::nullopt);
  EXPECT_EQ(in.entries[1].time_offset, -2.0);
  EXPECT_EQ(in.entries[1].colour, 0x800000ffu);
  EXPECT_EQ(in.entries[2].file, 1u);
  EXPECT_EQ(in.lap_count, 2u);
  EXPECT_EQ(in.cursor_s, 12.5);
}

TEST(VideoPlaceInputs, WithoutASessionTheMainSessionHasNoPlace) {
  Fixture f = compared_run();
  f.loaded.session.reset();
  const PlaceInputs in = video_place_inputs(f.loaded, f.compare, f.window);
  EXPECT_FALSE(in.main);
  // The entries are not filtered by whether their session exists: the main session's entry is
  // still here though in.main is empty, so code that walks the entries has to check in.main first.
  EXPECT_EQ(in.entries.size(), 3u);
  f.loaded.session = Dataset{};
  f.loaded.session->source = "/logs/";  // no file name: the whole path names it
  EXPECT_EQ(video_place_inputs(f.loaded, f.compare, f.window).main->title, "/logs/");
}

TEST(VideoPlaceInputs, CompareModeOffDropsEveryPlaceWithItsPlayer) {
  Fixture f = compared_run();
  VideoPlace place;
  place.place_key = "None:Some(1)";
  // The place is built by hand around a real player. The other ends of both channels, ftx and crx,
  // stay in this test, which sends no frame.
  auto [ftx, frx] = make_bounded_channel<FrameMessage>(kFrameChannelCapacity);
  auto [ctx, crx] = make_channel<SeekCommand>();
  place.player = new_video_player(
      PlayerStart{std::move(frx), std::move(ctx), nullptr, 1, 0, 10, 30}, PlayerClock::now());
  f.window.places.push_back(std::move(place));
  f.compare.compare_mode = false;
  sync_video_places(f.window, f.loaded, f.compare);
  EXPECT_TRUE(f.window.places.empty());
}

TEST(VideoPlaceInputs, CompareModeOnGivesOnePlacePerEntryWithAVideo) {
  Fixture f = compared_run();
  sync_video_places(f.window, f.loaded, f.compare);
  // The session's lap, and the file with a video; the file without one has none.
  ASSERT_EQ(f.window.places.size(), 2u);
  // The key joins the file index and the lap index: no file means the main session, here with lap
  // index 1. The whole first file gives "Some(0):None" in the same way.
  EXPECT_EQ(f.window.places[0].place_key, "None:Some(1)");
  EXPECT_EQ(f.window.places[0].place_colour, 0xff1e140au);
  EXPECT_EQ(f.window.places[1].place_key, "Some(0):None");
  EXPECT_EQ(f.window.places[1].source.path, "/videos/other.mp4");
}

}  // namespace
}  // namespace vexo
