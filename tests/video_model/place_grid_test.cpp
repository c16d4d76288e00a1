/*
 * These tests check how several compared places share one pane and what each place reports about
 * its time. The layout is a calculation from count, aspect and pane to cells, pictures and label
 * positions, and the aspect it needs is read from the places' current frames. The remaining tests
 * set a place's time, lap window and player duration, then ask whether it has ended or lies
 * outside its video. Rig players supply the durations and frames, so nothing is decoded.
 */
#include "video_model/place_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "video_player/player_rig.h"

namespace vexo {
namespace {

// Also the aspect that the code falls back to when none can be read or the one given is not
// usable.
constexpr float kSixteenNinths = 16.0f / 9.0f;

// A picture is limited by its cell's width and by the height left under a 16-point label strip.
// Two places in 1600 × 450: one column gives cells 225 high, so 209 × 16/9 = 371.56 wide; two
// columns give cells of 800 × 450, so 434 × 16/9 = 771.56, which fits in 800 and wins. Rows are
// the count divided by the columns, rounded up.
TEST(PlaceGrid, ChoosesTheColumnsThatGiveTheLargestPictures) {
  struct Case {
    const char* why;
    std::size_t count;
    float aspect, w, h;
    std::size_t columns, rows;
    float picture_w, picture_h;
  } cases[] = {
      {"one place", 1, kSixteenNinths, 1600, 450, 1, 1, 771.56f, 434.0f},
      // One column: 371.56 wide, two: 771.56.
      {"two places side by side", 2, kSixteenNinths, 1600, 450, 2, 1, 771.56f, 434.0f},
      {"two places stacked", 2, kSixteenNinths, 400, 900, 1, 2, 400.0f, 225.0f},
      // One, two and three columns: 504.89, 771.56 and 533.33 wide.
      {"three places in two rows", 3, kSixteenNinths, 1600, 900, 2, 2, 771.56f, 434.0f},
      {"four places", 4, kSixteenNinths, 1600, 900, 2, 2, 771.56f, 434.0f},
      {"five in a wide pane", 5, kSixteenNinths, 3000, 400, 5, 1, 600.0f, 337.5f},
      // A tie: one column (200 × 100 cells) or two give pictures 100 wide; the fewer stay.
      {"a tie keeps one column", 2, 1.0f, 200, 232, 1, 2, 100.0f, 100.0f},
      // Too low for any picture: every count scores 0.
      {"no room", 3, kSixteenNinths, 600, 10, 1, 3, 16.0f * kSixteenNinths, 16.0f},
      {"a bad aspect is 16/9", 2, std::nanf(""), 1600, 450, 2, 1, 771.56f, 434.0f},
      {"a zero aspect is 16/9", 2, 0.0f, 1600, 450, 2, 1, 771.56f, 434.0f},
      {"a zero-width pane", 2, kSixteenNinths, 0, 450, 1, 2, 0.01f * kSixteenNinths, 0.01f},
  };
  for (const Case& c : cases) {
    // The origin stays at 0 because only sizes are compared here; positions are covered by the
    // next test.
    const PlaceGrid grid = layout_place_grid(c.count, c.aspect, 0, 0, c.w, c.h);
    EXPECT_EQ(grid.columns, c.columns) << c.why;
    EXPECT_EQ(grid.rows, c.rows) << c.why;
    // The table holds values rounded to two decimals, such as 771.56 for 771.555…, so an exact
    // comparison would fail.
    EXPECT_NEAR(grid.picture_w, c.picture_w, 0.01f) << c.why;
    EXPECT_NEAR(grid.picture_h, c.picture_h, 0.01f) << c.why;
    EXPECT_EQ(grid.cells.size(), c.count) << c.why;
  }
}

// Three places in 1600 × 900 take two columns of 800 × 450 cells. The last row holds one cell and
// has 800 to spare, half of which goes before it: 100 + 400 = 500 across, and 50 + 450 = 500 down.
TEST(PlaceGrid, CentresTheLastRowAndLabelsAbovePictures) {
  const PlaceGrid grid = layout_place_grid(3, kSixteenNinths, 100, 50, 1600, 900);
  ASSERT_EQ(grid.cells.size(), 3u);
  struct Expected {
    float cell_x, cell_y;
  } expected[] = {{100, 50}, {900, 50}, {500, 500}};  // the third moved 400 to the right
  for (std::size_t i = 0; i < 3; ++i) {
    const PlaceCell& cell = grid.cells[i];
    EXPECT_FLOAT_EQ(cell.cell.x, expected[i].cell_x) << i;
    EXPECT_FLOAT_EQ(cell.cell.y, expected[i].cell_y) << i;
    EXPECT_FLOAT_EQ(cell.cell.w, 800) << i;
    EXPECT_FLOAT_EQ(cell.cell.h, 450) << i;
    // Centred in the 434 points under the label strip.
    EXPECT_NEAR(cell.picture.x + cell.picture.w / 2, cell.cell.x + 400, 1e-3) << i;
    EXPECT_NEAR(cell.picture.y + cell.picture.h / 2, cell.cell.y + 16 + 217, 1e-3) << i;
    EXPECT_NEAR(cell.picture.w, 771.56f, 0.01f) << i;
    EXPECT_FLOAT_EQ(cell.picture.h, 434) << i;
    // The label follows the picture, not the cell, so it keeps to the picture's left edge when the
    // picture is narrower. Here the picture starts 16 below the cell's top, which puts the label 8
    // below it, inside the strip.
    EXPECT_FLOAT_EQ(cell.label_x, cell.picture.x + 14) << i;
    EXPECT_FLOAT_EQ(cell.label_y, cell.picture.y - 8) << i;
  }
  // A full last row does not move.
  const PlaceGrid full = layout_place_grid(4, kSixteenNinths, 0, 0, 1600, 900);
  EXPECT_FLOAT_EQ(full.cells[2].cell.x, 0);
  EXPECT_FLOAT_EQ(full.cells[3].cell.x, 800);
}

TEST(PlaceGrid, NothingToLayOutWithoutPlaces) {
  EXPECT_TRUE(layout_place_grid(0, kSixteenNinths, 0, 0, 800, 600).cells.empty());
}

// A place whose player shows a first frame of that size.
VideoPlace place_showing(std::uint32_t width, std::uint32_t height) {
  // The player is moved out of a temporary rig and the rest of the rig is destroyed with the
  // statement. The place needs only the current frame, whose size is overwritten before the set is
  // moved in.
  VideoPlace place;
  place.player.emplace(std::move(testing::make_player_rig(60.0).player));
  FrameSet set = testing::frame_set_at(1.0);
  set.frames[0].width = width;
  set.frames[0].height = height;
  place.player->current = std::move(set);
  return place;
}

// Places are searched in order, and those with no player, no frame or a frame of zero size are
// passed over. 640 × 480 comes before 1920 × 1080, so 4/3 is the answer.
TEST(PlaceGrid, TheAspectComesFromTheFirstPlaceWithAFrame) {
  VideoWindow window;
  EXPECT_FLOAT_EQ(place_aspect(window), kSixteenNinths);
  window.places.emplace_back();                  // no player
  window.places.push_back(place_showing(0, 0));  // a frame of no size
  EXPECT_FLOAT_EQ(place_aspect(window), kSixteenNinths);
  window.places.push_back(place_showing(640, 480));
  window.places.push_back(place_showing(1920, 1080));
  EXPECT_FLOAT_EQ(place_aspect(window), 4.0f / 3.0f);
  // The search now passes on to the 1920 × 1080 place, so the layout's aspect can change as frames
  // come and go.
  window.places[2].player->current.reset();  // before its first frame arrives
  EXPECT_FLOAT_EQ(place_aspect(window), kSixteenNinths);
  // A spherical window ignores the frames' own shape: 4000 × 1000 would give 4.0, yet the answer
  // stays 16/9.
  window.spherical = true;
  window.places[3] = place_showing(4000, 1000);
  EXPECT_FLOAT_EQ(place_aspect(window), kSixteenNinths);
}

// A place ends 0.05 s before its limit: a lap to 70 ends at 69.95, a video of 100 at 99.95. A lap
// window counts only if its end lies after its start, so {70, 10} falls back to the video's
// length. A duration of 0 means unknown and sets no limit.
TEST(PlaceGrid, APlaceEndsAtItsLapsEndElseAtItsVideosEnd) {
  using Window = std::optional<std::pair<double, double>>;
  struct Case {
    const char* why;
    Window lap_window;
    std::optional<double> player_duration;  // none: no player
    double time;
    bool error;
    bool ended;
  } cases[] = {
      {"an opening failed", std::nullopt, std::nullopt, 0.0, true, true},
      {"inside its lap", std::pair{10.0, 70.0}, 100.0, 69.9, false, false},
      {"at its lap's end less 0.05", std::pair{10.0, 70.0}, 100.0, 69.95, false, true},
      {"past its lap", std::pair{10.0, 70.0}, 100.0, 80.0, false, true},
      {"a lap ending before it starts", std::pair{70.0, 70.0}, 100.0, 75.0, false, false},
      {"then the video's end", std::pair{70.0, 10.0}, 100.0, 99.96, false, true},
      {"a whole video, playing", std::nullopt, 100.0, 50.0, false, false},
      {"a video of unknown length", std::nullopt, 0.0, 5000.0, false, false},
      {"nothing to end at", std::nullopt, std::nullopt, 5000.0, false, false},
  };
  for (const Case& c : cases) {
    VideoPlace place;
    place.lap_window = c.lap_window;
    place.place_time_s = c.time;
    // A failed opening counts as ended even at time 0 and with no player, since it has nothing
    // left to play.
    if (c.error) place.open_error = "no such file";
    if (c.player_duration) {
      place.player.emplace(std::move(testing::make_player_rig(*c.player_duration).player));
    }
    EXPECT_EQ(place_ended(place), c.ended) << c.why;
  }
}

// A lap outside its video showed one frozen frame and no word of it: each place tells how far
// its time lies outside, by the single picture's rule.
TEST(PlaceGrid, APlaceTellsHowFarItsTimeLiesOutsideItsVideo) {
  struct Case {
    const char* why;
    std::optional<double> player_duration;  // none: no player yet
    double time;
    std::optional<double> outside;
  } cases[] = {
      {"inside", 100.0, 50.0, std::nullopt},
      {"a lap before the video starts", 100.0, -40.0, 40.0},
      {"just before its first frame", 100.0, -0.4, std::nullopt},
      {"a lap after the video ends", 100.0, 130.0, 30.0},
      {"just after its last frame", 100.0, 100.4, std::nullopt},
      {"a video of unknown length", 0.0, 5000.0, std::nullopt},
      {"no player to tell the length", std::nullopt, -40.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    VideoPlace place;
    place.place_time_s = c.time;
    if (c.player_duration) {
      place.player.emplace(std::move(testing::make_player_rig(*c.player_duration).player));
    }
    const std::optional<double> outside = place_outside_by(place);
    // Presence must match first, because the next line reads both values after testing only one of
    // them.
    ASSERT_EQ(outside.has_value(), c.outside.has_value());
    if (outside) EXPECT_DOUBLE_EQ(*outside, *c.outside);
  }
}

}  // namespace
}  // namespace vexo
