// The tracks a cube video decodes follow its views: a needed track is added at once, a track
// no view needs is dropped only after the need held still for 2 seconds, and the decoders of
// the window and of every place get the mask as it moves.
#include "video_model/track_need.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kelo-video/eac_layout.h"
#include "video_player/player_rig.h"

namespace vexo {
namespace {

using Mask = std::array<bool, 2>;

// Instants are counted from the clock's zero and truncated to whole clock ticks. Equal seconds
// give equal instants, so stored times can be compared exactly.
VideoInstant at(double seconds) {
  return VideoInstant{} + std::chrono::duration_cast<VideoClock::duration>(
                              std::chrono::duration<double>(seconds));
}

TEST(TrackNeed, AddsAtOnceAndDropsAfterTwoStillSeconds) {
  struct Step {
    double now_s;
    Mask need;
    Mask mask_after;
  };
  struct Case {
    const char* name;
    Mask mask_before;
    std::vector<Step> steps;
  };
  // The steps of a case share one window, so the wait carries from step to step. In the restart
  // case the need changes at 1.5, so 3.0 is only 1.5 s of stillness and the track stays; at 3.5
  // the 2 s are complete and it goes.
  const Case cases[] = {
      {"a removal waits for 2 whole seconds",
       {true, true},
       {{0.0, {true, false}, {true, true}},
        {1.99, {true, false}, {true, true}},
        {2.0, {true, false}, {true, false}}}},
      {"an addition applies in the same frame",
       {true, false},
       {{0.0, {true, true}, {true, true}}}},
      {"a swap adds one track, so it applies at once",
       {true, false},
       {{0.0, {false, true}, {false, true}}}},
      {"a need that changes again restarts the wait",
       {true, true},
       {{0.0, {true, false}, {true, true}},
        {1.5, {false, true}, {true, true}},
        {3.0, {false, true}, {true, true}},
        {3.5, {false, true}, {false, true}}}},
      {"a need back to the mask leaves it",
       {true, true},
       {{0.0, {false, true}, {true, true}},
        {1.0, {true, true}, {true, true}},
        {5.0, {true, true}, {true, true}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoWindow window;
    window.track_mask = c.mask_before;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.now_s);
      // The time is passed in, so the 2-second wait is covered without sleeping.
      apply_track_need(window, s.need, at(s.now_s));
      EXPECT_EQ(window.track_need, s.need);
      EXPECT_EQ(window.track_mask, s.mask_after);
    }
  }
}

TEST(TrackNeed, RemembersWhenTheNeedLastChanged) {
  VideoWindow window;
  apply_track_need(window, {true, false}, at(1.0));
  // The same need asked again must leave the start time alone. If each call moved it, a need
  // repeated every frame would never reach 2 s of stillness.
  apply_track_need(window, {true, false}, at(1.5));
  EXPECT_EQ(window.track_need_since, at(1.0));
  apply_track_need(window, {false, true}, at(1.7));
  EXPECT_EQ(window.track_need_since, at(1.7));
}

TEST(TrackNeed, TheMaskReachesTheWindowsAndEveryPlacesPlayer) {
  VideoWindow window;
  window.track_mask = {true, false};
  window.player.emplace(std::move(testing::make_player_rig(60.0, 0.0, 2).player));
  // Every player starts with the old mask, so the comparisons at the end pass only if the call
  // wrote the new one.
  window.player->track_mask = {true, false};
  for (int i = 0; i < 2; ++i) {
    VideoPlace& place = window.places.emplace_back();
    place.player.emplace(std::move(testing::make_player_rig(60.0, 0.0, 2).player));
    place.player->track_mask = {true, false};
  }
  // Going from {true, false} to {false, true} adds a track, so a single call moves the mask and
  // there is no wait to play through.
  apply_track_need(window, {false, true}, at(0.0));
  EXPECT_EQ(window.player->track_mask, (std::vector<bool>{false, true}));
  for (const VideoPlace& place : window.places)
    EXPECT_EQ(place.player->track_mask, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

TEST(TrackNeed, IsTheUnionOfTheViewsNeeds) {
  const kelo::video::EacLayout layout = *kelo::video::eac_layout_for(784, 256, 8, 272);
  // Builds one view per yaw with the same field of view and display size, so the direction is all
  // that differs between the windows compared.
  const auto looking = [](std::initializer_list<float> yaws) {
    VideoWindow window;
    for (const float yaw : yaws) {
      VideoView& view = window.views.emplace_back();
      view.yaw = yaw;
      view.fov = 60.0f;
      view.display_size = {320, 180};
    }
    return window;
  };
  EXPECT_EQ(views_track_need(looking({0.0f}), layout, std::nullopt), (Mask{true, false}));
  EXPECT_EQ(views_track_need(looking({180.0f}), layout, std::nullopt), (Mask{false, true}));
  // Yaw 0 alone needs the first track and yaw 180 alone the second; with both views open neither
  // may hide the other's need.
  EXPECT_EQ(views_track_need(looking({0.0f, 180.0f}), layout, std::nullopt), (Mask{true, true}));
}

}  // namespace
}  // namespace vexo
