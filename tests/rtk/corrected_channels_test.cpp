// The session's track with a run's base error subtracted: metres into degrees at the track's
// latitude, the error held at both ends, and the channels' time bases.

#include "rtk/corrected_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo::rtk {
namespace {

constexpr double kTrackEpoch = 1'700'000'000;  // UTC of the session's time zero

Channel track_channel(std::string name, Samples values, SharedTime time = std::nullopt) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = std::move(values);
  ch.time = std::move(time);
  return ch;
}

// Four samples on the session's time base at 0, 10, 20 and 30 s, at 45° north.
Dataset track_at_45(bool with_alt = true) {
  Dataset ds;
  ds.time = {0, 10, 20, 30};
  ds.channels.push_back(track_channel("GPS_Lat", {45, 45, 45, 45}));
  ds.channels.push_back(track_channel("GPS_Long", {2, 2, 2, 2}));
  if (with_alt) ds.channels.push_back(track_channel("GPS_Alt", {0, 0, 0, 0}));
  return ds;
}

// A base error of `east`, `north` and `up` metres over the whole session.
RtkResult steady_error(double east, double north, double up) {
  RtkResult r;
  r.times = {kTrackEpoch - 100, kTrackEpoch + 100};
  r.east = {east, east};
  r.north = {north, north};
  r.up = {up, up};
  return r;
}

const CorrectedChannel& corrected_named(const std::vector<CorrectedChannel>& list,
                                        const std::string& n) {
  for (const CorrectedChannel& c : list) {
    if (c.name == n) return c;
  }
  static const CorrectedChannel kNone;
  ADD_FAILURE() << "no channel " << n;
  return kNone;
}

TEST(CorrectedChannels, MetresBecomeDegreesAtTheTrackLatitude) {
  const auto out = write_rtk_channels(track_at_45(), steady_error(1, 1, 2), kTrackEpoch, "GPS_Lat",
                                      "GPS_Long", "GPS_Alt");
  ASSERT_TRUE(out) << out.error();
  ASSERT_EQ(out->size(), 5u);
  const char* names[] = {"gps_rtk_lat", "gps_rtk_lng", "gps_rtk_alt", "gps_rtk_de", "gps_rtk_dn"};
  const char* units[] = {"deg", "deg", "m", "m", "m"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ((*out)[i].name, names[i]);
    EXPECT_EQ((*out)[i].unit, units[i]);
  }
  // +1 m east at 45°: about 1.27e-5° of longitude less; +1 m north: about 9.0e-6° of latitude.
  EXPECT_NEAR(corrected_named(*out, "gps_rtk_lng").values[0] - 2, -1.26828e-5, 1e-10);
  EXPECT_NEAR(corrected_named(*out, "gps_rtk_lat").values[0] - 45, -8.99833e-6, 1e-10);
  EXPECT_EQ(corrected_named(*out, "gps_rtk_alt").values[0], -2);
  EXPECT_EQ(corrected_named(*out, "gps_rtk_de").values[0], -1);
  EXPECT_EQ(corrected_named(*out, "gps_rtk_dn").values[0], -1);

  // The track's median altitude joins the radius: at about one meridian radius up, half.
  Dataset high = track_at_45();
  for (double& h : high.channels[2].values) h = 6'367'381.8;
  const auto up_high = write_rtk_channels(high, steady_error(1, 1, 0), kTrackEpoch, "GPS_Lat",
                                          "GPS_Long", "GPS_Alt");
  ASSERT_TRUE(up_high);
  EXPECT_NEAR((corrected_named(*up_high, "gps_rtk_lat").values[0] - 45) / -8.99833e-6, 0.5, 1e-4);
}

TEST(CorrectedChannels, ErrorIsInterpolatedAndHeldAtBothEnds) {
  Dataset ds = track_at_45();
  ds.time = {-50, 0, 50, 100, 150};
  for (Channel& ch : ds.channels) ch.values.push_back(ch.values.back());
  RtkResult r;
  r.times = {kTrackEpoch, kTrackEpoch + 100, kTrackEpoch + 100};
  r.east = {1, 3, 7};  // the last value holds past the end
  r.north = {0, 0, 0};
  r.up = {0, 0, 0};
  const auto out = write_rtk_channels(ds, r, kTrackEpoch, "GPS_Lat", "GPS_Long", std::nullopt);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(corrected_named(*out, "gps_rtk_de").values, (std::vector<double>{-1, -1, -2, -7, -7}));

  const std::vector<double> t = {0, 10, 10, 20};
  const std::vector<double> v = {0, 1, 5, 6};
  EXPECT_EQ(interp_clamped(t, v, 5), 0.5);
  EXPECT_EQ(interp_clamped(t, v, 15), 5.5);
  EXPECT_EQ(interp_clamped(t, v, 10), 1);  // the first index at or after 10 has a twin before
}

TEST(CorrectedChannels, MissingAndUnusableSamples) {
  Dataset ds = track_at_45();
  ds.channels[0].values[1] = std::nan("");
  ds.channels[1].values.push_back(2);  // one sample past the shared time base
  const auto out =
      write_rtk_channels(ds, steady_error(1, 1, 1), kTrackEpoch, "GPS_Lat", "GPS_Long", "GPS_Alt");
  ASSERT_TRUE(out) << out.error();
  EXPECT_TRUE(std::isnan(corrected_named(*out, "gps_rtk_lat").values[1]));
  EXPECT_EQ(corrected_named(*out, "gps_rtk_de").values[1], -1);  // needs the time only
  const auto& lng = corrected_named(*out, "gps_rtk_lng").values;
  ASSERT_EQ(lng.size(), 5u);
  EXPECT_TRUE(std::isnan(lng[4]));  // no time for it
  EXPECT_EQ(corrected_named(*out, "gps_rtk_de").values.size(), 4u);
}

TEST(CorrectedChannels, ChannelsAndTheirErrors) {
  ScopedLang lang(Lang::En);  // the texts are the same in both languages
  struct Case {
    const char* lat;
    const char* lon;
    std::optional<std::string_view> alt;
    std::vector<double> lat_values;
    std::string error;  // empty: success
    std::size_t channels;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"GPS_Lat", "GPS_Long", "GPS_Alt", {45, 45, 45, 45}, "", 5},
      {"GPS_Lat", "GPS_Long", "nope", {45, 45, 45, 45}, "", 4},
      {"GPS_Lat", "GPS_Long", std::nullopt, {45, 45, 45, 45}, "", 4},
      {"GPS_Lat", "GPS_Long", "GPS_Alt", {0, -0.0, nan, 0}, "Canal latitude vide.", 0},
      {"lat", "GPS_Long", "GPS_Alt", {45, 45, 45, 45}, "Canal lat introuvable.", 0},
      {"GPS_Lat", "lon", "GPS_Alt", {45, 45, 45, 45}, "Canal lon introuvable.", 0},
  };
  for (const Case& c : cases) {
    Dataset ds = track_at_45();
    ds.channels[0].values = to_samples(c.lat_values);
    const auto out =
        write_rtk_channels(ds, steady_error(1, 1, 1), kTrackEpoch, c.lat, c.lon, c.alt);
    if (c.error.empty()) {
      ASSERT_TRUE(out) << out.error();
      EXPECT_EQ(out->size(), c.channels);
    } else {
      ASSERT_FALSE(out);
      EXPECT_EQ(out.error(), c.error);
    }
  }
}

TEST(CorrectedChannels, TimeBasesAreCopiedFromTheSources) {
  Dataset ds = track_at_45();
  const auto shared =
      write_rtk_channels(ds, steady_error(1, 1, 1), kTrackEpoch, "GPS_Lat", "GPS_Long", "GPS_Alt");
  ASSERT_TRUE(shared);
  for (const CorrectedChannel& c : *shared) EXPECT_FALSE(c.time) << c.name;

  ds.channels[0].time = SharedTime{0, 1, 2, 3};
  ds.channels[2].time = SharedTime{5, 6, 7, 8};
  const auto own =
      write_rtk_channels(ds, steady_error(1, 1, 1), kTrackEpoch, "GPS_Lat", "GPS_Long", "GPS_Alt");
  ASSERT_TRUE(own);
  const std::vector<double> lat_time = {0, 1, 2, 3};
  EXPECT_EQ(corrected_named(*own, "gps_rtk_lat").time, lat_time);
  EXPECT_FALSE(corrected_named(*own, "gps_rtk_lng").time);
  EXPECT_EQ(corrected_named(*own, "gps_rtk_alt").time, (std::vector<double>{5, 6, 7, 8}));
  EXPECT_EQ(corrected_named(*own, "gps_rtk_de").time, lat_time);
  EXPECT_EQ(corrected_named(*own, "gps_rtk_dn").time, lat_time);
}

}  // namespace
}  // namespace vexo::rtk
