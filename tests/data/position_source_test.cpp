// Choice of the latitude/longitude pair among the sources of a session.

#include "data/position_source.h"

#include <gtest/gtest.h>

#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Checks how a data set's latitude and longitude channels are paired, how each pair is classified
// by the other channels present, and which pair wins. Each test builds a table of channels that
// have names but no samples, because the outcomes checked here follow from names and table order
// alone. The candidate list comes ranked, and the best candidate, its names and its indices are
// checked against that ranking. Later tests cover a pair chosen by the caller, which falls back to
// the best one, and the lookup of a channel by its name without a prefix.
Dataset position_named(std::initializer_list<const char*> names) {
  Dataset ds;
  for (const char* n : names) ds.channels.push_back(Channel{.name = n});
  return ds;
}

TEST(PositionSource, FamilyChannelsClassifyThePlainPair) {
  struct Case {
    std::vector<const char*> extra;
    PositionSource want;
  };
  // The pair stays the same in each case and only the channels beside it change the kind. Dropping
  // gps_speed_kmh from the Vbox case is enough to turn it into OtherLogger.
  const Case cases[] = {
      {{}, PositionSource::OtherLogger},
      {{"gps_sats"}, PositionSource::LoggerBox},
      {{"gps_sats", "accl_x"}, PositionSource::GoPro},  // GoPro is tested first
      {{"gps_utc", "gps_valid", "gps_speed_kmh"}, PositionSource::Vbox},
      {{"gps_utc", "gps_valid"}, PositionSource::OtherLogger},
      {{"x:gps_sats"}, PositionSource::OtherLogger},  // another prefix's family
  };
  for (const Case& c : cases) {
    Dataset ds = position_named({"gps_lat", "gps_lng"});
    for (const char* n : c.extra) ds.channels.push_back(Channel{.name = n});
    const auto all = position_candidates(ds);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], (PositionCandidate{"gps_lat", "gps_lng", c.want})) << c.extra.size();
  }
}

TEST(PositionSource, RtkPairNeedsBothHalvesAndWins) {
  Dataset ds = position_named({"gps_lat", "gps_lng", "gps_hdop", "gps_rtk_lat"});
  // With gps_rtk_lat but no gps_rtk_lng, the only candidate is the plain pair.
  EXPECT_EQ(position_candidates(ds).size(), 1u);
  ds.channels.push_back(Channel{.name = "gps_rtk_lng"});
  const auto best = best_position_candidate(ds);
  ASSERT_TRUE(best);
  EXPECT_EQ(*best, (PositionCandidate{"gps_rtk_lat", "gps_rtk_lng", PositionSource::LoggerBoxRtk}));
  // Indices are positions in the channel table: the RTK latitude is fourth and the longitude,
  // appended later, is fifth.
  EXPECT_EQ(best_position_channel_indices(ds), (std::pair<std::size_t, std::size_t>{3, 4}));
}

TEST(PositionSource, PrefixedSourcesRankByKindThenTableOrder) {
  const Dataset ds = position_named({"vbox:gps_lat", "vbox:gps_lng", "vbox:gps_utc", "vbox:gps_valid",
                            "vbox:gps_speed_kmh", "gps_lat", "gps_lng", "gps_hdop"});
  // The vbox pair stands first in the table yet ranks second, so kind outweighs order. gps_hdop,
  // which has no prefix, makes only the plain pair a LoggerBox.
  const auto all = position_candidates(ds);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], (PositionCandidate{"gps_lat", "gps_lng", PositionSource::LoggerBox}));
  EXPECT_EQ(all[1], (PositionCandidate{"vbox:gps_lat", "vbox:gps_lng", PositionSource::Vbox}));
  EXPECT_EQ(position_source_of(ds, "vbox:gps_lat"), PositionSource::Vbox);
  // A source is looked up by its latitude channel, so a longitude name finds nothing even though
  // its pair exists.
  EXPECT_EQ(position_source_of(ds, "gps_lng"), std::nullopt);

  // Both pairs are of the same kind, so table order decides. b:gps_lat comes before a:gps_lat, and
  // b wins although a's longitude comes first and a sorts first by name.
  const Dataset two =
      position_named({"b:gps_lat", "a:gps_lat", "a:gps_lng", "b:gps_lng", "a:gps_sats", "b:gps_sats"});
  EXPECT_EQ(best_position_channel_names(two),
            (std::pair<std::string, std::string>{"b:gps_lat", "b:gps_lng"}));
}

TEST(PositionSource, PrefixMustEndWithAColon) {
  EXPECT_TRUE(position_candidates(position_named({"xgps_lat", "xgps_lng"})).empty());
  // An empty prefix before the colon is accepted and kept in the channel names.
  const auto colon = position_candidates(position_named({":gps_lat", ":gps_lng"}));
  ASSERT_EQ(colon.size(), 1u);
  EXPECT_EQ(colon[0].lng_channel, ":gps_lng");
  // The prefix runs up to the last colon, here "s:t:", and gyro_x must carry that same prefix to
  // count for the pair.
  const auto nested = position_candidates(position_named({"s:t:gps_lat", "s:t:gps_lng", "s:t:gyro_x"}));
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].source_kind, PositionSource::GoPro);
  // The longitude is looked up by exact name: a suffix match does not stand in.
  EXPECT_TRUE(position_candidates(position_named({"gps_lat", "x:gps_lng"})).empty());
}

TEST(PositionSource, NoCandidate) {
  const Dataset ds;
  EXPECT_FALSE(best_position_candidate(ds));
  // The names fall back to the plain pair even when the data set has no such channels, while the
  // indices are absent. Getting names back is therefore no proof that the channels exist.
  EXPECT_EQ(best_position_channel_names(ds),
            (std::pair<std::string, std::string>{"gps_lat", "gps_lng"}));
  EXPECT_EQ(best_position_channel_indices(ds), std::nullopt);
  EXPECT_EQ(position_source_of(ds, "gps_lat"), std::nullopt);
}

TEST(PositionSource, LabelsInBothLanguages) {
  {
    ScopedLang fr(Lang::Fr);
    EXPECT_STREQ(position_source_label(PositionSource::LoggerBoxRtk), "Vexo3D recalé RTK");
    EXPECT_STREQ(position_source_label(PositionSource::OtherLogger), "Enregistreur");
  }
  // The French scope has closed with its block, so the same enum values now give English text.
  ScopedLang en(Lang::En);
  EXPECT_STREQ(position_source_label(PositionSource::LoggerBoxRtk), "Vexo3D, RTK-corrected");
  EXPECT_STREQ(position_source_label(PositionSource::OtherLogger), "Logger");
  EXPECT_STREQ(position_source_label(PositionSource::GoPro), "GoPro");
}

// A chosen pair serves only a data set holding both of its channels under exactly these
// names; anywhere else the data set's best pair does, so a choice made on one file does not
// leave another without positions.
TEST(PositionPairOrBest, TheChosenPairWhereBothChannelsExist) {
  using Names = std::pair<std::string, std::string>;
  struct Case {
    std::initializer_list<const char*> channels;
    const char* lat;
    const char* lng;
    Names expected;
  };
  // In the last case neither the chosen pair nor any candidate exists, so the result is the
  // default names, which this data set does not hold.
  const Case cases[] = {
      {{"gps_lat", "gps_lng", "GPS Latitude", "GPS Longitude"},
       "GPS Latitude",
       "GPS Longitude",
       {"GPS Latitude", "GPS Longitude"}},
      {{"gps_lat", "gps_lng"}, "GPS Latitude", "GPS Longitude", {"gps_lat", "gps_lng"}},
      // Half a pair is no pair.
      {{"gps_lat", "gps_lng", "GPS Latitude"},
       "GPS Latitude",
       "GPS Longitude",
       {"gps_lat", "gps_lng"}},
      // Exact names only: the choice is not looked for under a merge prefix.
      {{"vbox:gps_lat", "vbox:gps_lng", "box:lat", "box:lng"},
       "lat",
       "lng",
       {"vbox:gps_lat", "vbox:gps_lng"}},
      {{"gps_rtk_lat", "gps_rtk_lng", "gps_lat", "gps_lng"},
       "",
       "",
       {"gps_rtk_lat", "gps_rtk_lng"}},
      {{"lat", "lng"}, "GPS Latitude", "GPS Longitude", {"gps_lat", "gps_lng"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lat);
    EXPECT_EQ(position_pair_or_best(position_named(c.channels), c.lat, c.lng), c.expected);
  }
}

TEST(ResolveChannelName, GivesTheFullNameOfTheLookup) {
  EXPECT_EQ(resolve_channel_name(position_named({"vbox:gps_alt"}), "gps_alt"), "vbox:gps_alt");
  // The exact name wins over a prefixed one, even one that stands earlier in the table.
  EXPECT_EQ(resolve_channel_name(position_named({"vbox:gps_alt", "gps_alt"}), "gps_alt"), "gps_alt");
  // A match has to begin right after a colon, so "alt" does not find the end of "gps_alt".
  EXPECT_EQ(resolve_channel_name(position_named({"vbox:gps_alt"}), "alt"), std::nullopt);
}

}  // namespace
}  // namespace vexo
