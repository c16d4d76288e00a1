// The miniature's rules without drawing: thinning, the rebuild key (a rewrite in place
// included), the projection, the default rectangle, the corner rule and the reveal timer.
#include "map_model/minimap_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "data/dataset.h"

namespace vexo {
namespace {

std::vector<LatLon> minimodel_line(std::size_t n) {
  std::vector<LatLon> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = {static_cast<double>(i), -static_cast<double>(i)};
  return out;
}

Dataset minimodel_session(std::size_t samples) {
  Dataset ds;
  ds.source = "/runs/a.csv";
  ds.time.assign(samples, 0.0);
  return ds;
}

TEST(MinimapThinning, KeepsUpTo2000AndPicksTruncatedStepsBeyond) {
  const auto exact = minimodel_line(2000);
  EXPECT_EQ(thin_minimap_track(exact), exact);
  EXPECT_TRUE(thin_minimap_track({}).empty());

  for (const std::size_t n : {2001u, 2500u, 1000000u}) {
    const auto points = minimodel_line(n);
    const auto thin = thin_minimap_track(points);
    ASSERT_EQ(thin.size(), 2000u) << n;
    const double step = static_cast<double>(n) / 1999.0;
    for (std::size_t k = 0; k < 1999; ++k) {
      ASSERT_EQ(thin[k], points[static_cast<std::size_t>(static_cast<double>(k) * step)]) << n;
    }
    EXPECT_EQ(thin.back(), points.back()) << n;
  }
  // 2,001 points: index 1,999 at k = 1,998 (trunc(1998 · 2001 / 1999)), then index 2,000.
  const auto thin = thin_minimap_track(minimodel_line(2001));
  EXPECT_EQ(thin[1997][0], 1998.0);
  EXPECT_EQ(thin[1998][0], 1999.0);
  EXPECT_EQ(thin[1999][0], 2000.0);
}

TEST(MinimapTrackRebuild, RebuildsOnceForEachChangeOfItsInputs) {
  MinimapState state;
  int builds = 0;
  std::size_t points = 3;
  const MinimapTrackBuilder build = [&](const Dataset&, const std::string&, const std::string&) {
    ++builds;
    return minimodel_line(points);
  };
  // Without a session nothing is built, and a later absence keeps the last track.
  EXPECT_FALSE(refresh_minimap_track(state, nullptr, "lat", "lng", build));
  EXPECT_FALSE(state.track_key);

  Dataset ds = minimodel_session(10);
  EXPECT_TRUE(refresh_minimap_track(state, &ds, "lat", "lng", build));
  EXPECT_EQ(state.track.size(), 3u);
  EXPECT_FALSE(refresh_minimap_track(state, &ds, "lat", "lng", build));
  EXPECT_EQ(builds, 1);
  EXPECT_FALSE(refresh_minimap_track(state, nullptr, "lat", "lng", build));
  EXPECT_EQ(state.track.size(), 3u);

  // Each component of the key on its own causes one rebuild.
  points = 2500;
  EXPECT_TRUE(refresh_minimap_track(state, &ds, "lat2", "lng", build));
  EXPECT_EQ(state.track.size(), 2000u);  // stored thinned
  EXPECT_TRUE(refresh_minimap_track(state, &ds, "lat2", "lng2", build));
  ds.source = "/runs/b.csv";
  EXPECT_TRUE(refresh_minimap_track(state, &ds, "lat2", "lng2", build));
  ds.time.push_back(1.0);
  EXPECT_TRUE(refresh_minimap_track(state, &ds, "lat2", "lng2", build));
  EXPECT_EQ(builds, 5);

  // Positions rewritten in place keep the path, the length and the names: the data version
  // alone tells the track is stale.
  set_computed_channel(ds, "lat2", Samples(11, 1.0), std::nullopt, "deg");
  EXPECT_TRUE(refresh_minimap_track(state, &ds, "lat2", "lng2", build));
  EXPECT_FALSE(refresh_minimap_track(state, &ds, "lat2", "lng2", build));
  EXPECT_EQ(builds, 6);
  EXPECT_EQ(state.track_key, minimap_track_key(ds, "lat2", "lng2"));
}

TEST(MinimapProjection, FitsNorthUpKeepingProportions) {
  const CornerRect area{0, 0, 216, 116};  // 200 × 100 once shrunk by 8
  EXPECT_FALSE(minimap_projection({}, area));

  // One point sits at the centre of the drawing rectangle.
  const auto one = minimap_projection({{45.0, 7.0}}, area);
  ASSERT_TRUE(one);
  const auto c = minimap_project(*one, 45.0, 7.0);
  EXPECT_FLOAT_EQ(c[0], 108.0f);
  EXPECT_FLOAT_EQ(c[1], 58.0f);

  // Near 60° a degree of longitude is half a degree of latitude across. The track spans 0.1°
  // of latitude and 0.5° of longitude, about 0.25° wide once scaled: the width binds.
  const std::vector<LatLon> track{{60.0, 10.0}, {60.1, 10.5}};
  const auto p = minimap_projection(track, area);
  ASSERT_TRUE(p);
  const double k = std::cos(60.05 * 3.14159265358979323846 / 180.0);
  EXPECT_NEAR(p->k, k, 1e-12);
  EXPECT_NEAR(p->s, 200.0 / (0.5 * k), 1e-6 * p->s);
  const auto sw = minimap_project(*p, 60.0, 10.0);
  const auto ne = minimap_project(*p, 60.1, 10.5);
  EXPECT_NEAR(sw[0], 8.0f, 1e-3);    // west edge on the left inset
  EXPECT_NEAR(ne[0], 208.0f, 1e-3);  // east edge on the right inset
  EXPECT_GT(sw[1], ne[1]);           // north is up
  EXPECT_NEAR(sw[1] - ne[1], 0.1 * p->s, 1e-3);
  EXPECT_NEAR((sw[1] + ne[1]) * 0.5f, 58.0f, 1e-3);

  // Near a pole the cosine is held at 1e-6 rather than dividing by zero.
  const auto pole = minimap_projection({{90.0, 0.0}, {90.0, 1.0}}, area);
  ASSERT_TRUE(pole);
  EXPECT_DOUBLE_EQ(pole->k, 0.000001);
  EXPECT_TRUE(std::isfinite(pole->s));
}

TEST(MinimapRectangle, DefaultAndRestoredSizesSitTwelvePointsInFromTheCorner) {
  const struct {
    CornerRect area;
    std::optional<CornerRect> pending;
    CornerRect want;
  } cases[] = {
      {{0, 0, 200, 150}, std::nullopt, {12, 12, 188, 138}},                     // 176 × 126
      {{0, 0, 1000, 800}, std::nullopt, {768, 628, 988, 788}},                  // 220 × 160
      {{100, 50, 150, 90}, std::nullopt, {58, 18, 138, 78}},                    // held at 80 × 60
      {{0, 0, 1000, 800}, CornerRect{50, 60, 350, 260}, {688, 588, 988, 788}},  // 300 × 200
      {{0, 0, 200, 150}, CornerRect{50, 60, 350, 260}, {12, 12, 188, 138}},     // the area binds
      {{0, 0, 1000, 800}, CornerRect{0, 0, 20, 10}, {908, 728, 988, 788}},      // the minimum
  };
  for (const auto& c : cases) EXPECT_EQ(minimap_default_rect(c.area, c.pending), c.want);
}

TEST(MinimapRectangle, PositionKeepsTheDistanceToTheBottomRightCorner) {
  MinimapState state;
  const CornerRect area{0, 0, 1000, 800};
  // Never shown: the default size 12 points in.
  EXPECT_EQ(minimap_position(area, state), (std::array<float, 2>{768, 628}));

  state.last_rect = CornerRect{768, 628, 988, 788};
  // Dragged 100 points up: the offset measured while the button is held.
  const CornerRect dragged{768, 528, 988, 688};
  const MinimapPointer held{{800, 600}, true, true};
  const auto t = MinimapClock::now();
  note_minimap_shown(state, area, dragged, held, t);
  EXPECT_EQ(state.corner_offset, (std::array<float, 2>{12, 112}));
  EXPECT_EQ(state.last_rect, dragged);

  // The main window grows: the same distance from the new corner.
  const CornerRect bigger{0, 0, 1400, 1000};
  EXPECT_EQ(minimap_position(bigger, state), (std::array<float, 2>{1168, 728}));
  // An area smaller than the window: never past its top-left corner.
  EXPECT_EQ(minimap_position(CornerRect{10, 20, 100, 100}, state), (std::array<float, 2>{10, 20}));
  // Beyond the corner the offset is held at zero.
  EXPECT_EQ(minimap_corner_offset(area, CornerRect{900, 700, 1100, 900}),
            (std::array<float, 2>{0, 0}));
}

TEST(MinimapReveal, FrameStaysWhilePointedAtAndHidesOneAndAHalfSecondsAfter) {
  using std::chrono::milliseconds;
  const auto t0 = MinimapClock::time_point{} + std::chrono::hours(1);
  MinimapState state;
  state.transparent = true;
  const CornerRect area{0, 0, 1000, 800};
  const CornerRect window{700, 600, 900, 750};

  // A click on the hidden thumbnail brings the frame; a click on a shown frame does nothing.
  click_minimap(state, /*frame_was_shown=*/false, t0);
  EXPECT_TRUE(state.frame_revealed);
  EXPECT_EQ(state.reveal_time, t0);
  click_minimap(state, true, t0 + milliseconds(100));
  EXPECT_EQ(state.reveal_time, t0);

  // The pointer over the window (edges included) keeps renewing the time.
  note_minimap_shown(state, area, window, {{900, 750}, false, false}, t0 + milliseconds(1000));
  EXPECT_EQ(state.reveal_time, t0 + milliseconds(1000));
  // Away, and no drag: the time stays, and the timer says when to look again.
  note_minimap_shown(state, area, window, {{10, 10}, false, false}, t0 + milliseconds(2000));
  EXPECT_EQ(state.reveal_time, t0 + milliseconds(1000));
  const auto due = tick_minimap_reveal(state, t0 + milliseconds(2000));
  ASSERT_TRUE(due);
  EXPECT_NEAR(*due, 0.5, 1e-9);
  EXPECT_TRUE(state.frame_revealed);
  // A drag outside the window keeps a revealed frame.
  note_minimap_shown(state, area, window, {{10, 10}, true, true}, t0 + milliseconds(2400));
  EXPECT_EQ(state.reveal_time, t0 + milliseconds(2400));
  // 1.5 s after: hidden, nothing more to wait for.
  EXPECT_FALSE(tick_minimap_reveal(state, t0 + milliseconds(3900)));
  EXPECT_FALSE(state.frame_revealed);
  EXPECT_FALSE(tick_minimap_reveal(state, t0 + milliseconds(5000)));

  // A revealed frame without a time starts its timer now.
  state.frame_revealed = true;
  state.reveal_time.reset();
  EXPECT_TRUE(tick_minimap_reveal(state, t0));
  EXPECT_EQ(state.reveal_time, t0);

  // Opaque mode has no timer.
  MinimapState opaque;
  opaque.frame_revealed = true;
  EXPECT_FALSE(tick_minimap_reveal(opaque, t0));
  EXPECT_TRUE(opaque.frame_revealed);
}

TEST(MinimapButtons, TransparencyToggleAndHide) {
  const auto t = MinimapClock::now();
  MinimapState state;
  toggle_minimap_transparency(state, t);
  EXPECT_TRUE(state.transparent);
  EXPECT_TRUE(state.frame_revealed);
  EXPECT_EQ(state.reveal_time, t);
  hide_minimap_frame(state);
  EXPECT_FALSE(state.frame_revealed);
  state.frame_revealed = true;
  // Back to opaque at once, the revealed flag cleared with it.
  toggle_minimap_transparency(state, t);
  EXPECT_FALSE(state.transparent);
  EXPECT_FALSE(state.frame_revealed);
}

}  // namespace
}  // namespace vexo
