// A finished base correction's channels go into the session through the channel step, on
// their own times or the session's, with their units; a curve of every tab that shows one
// follows it by name; a later run's list replaces the kept one and the curves showing it, and a
// fusion run, which replaces the computed channels, leaves them in place with their values.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/shell_test_support.h"
#include "session/channels/channel_requests.h"
#include "session/view/tabs.h"

namespace vexo {
namespace {

rtk::CorrectedChannel corrected(const char* name, double first,
                                std::optional<std::vector<double>> time = std::nullopt) {
  rtk::CorrectedChannel c{name, name == std::string("gps_rtk_lat") ? "deg" : "m", {}, time};
  for (int i = 0; i < 10; ++i) c.values.push_back(first + i);
  return c;
}

const Channel& channel_named(const AppState& s, const char* name) {
  static const Channel none;
  const auto index = find_channel_exact(*s.loaded.session, name);
  return index ? s.loaded.session->channels[*index] : none;
}

TEST(RtkChannelInstall, StoredKeptReplacedAndKeptAcrossAFusionRun) {
  AppState s;
  s.loaded.session = testing::small_session(10, {"gps_lat", "gps_rtk_lat"});
  s.loaded.session->channels[1].is_virtual = true;  // an earlier run's, shown in a parked tab
  s.view.windows.push_back(testing::window_of_channels(*s.loaded.session, {0}));
  s.view.tabs.push_back(new_panel_tab("live"));
  PanelTab parked = new_panel_tab("parked");
  parked.windows.push_back(testing::window_of_channels(*s.loaded.session, {1}));
  s.view.tabs.push_back(std::move(parked));

  std::vector<double> own(10, 0.0);
  for (int i = 0; i < 10; ++i) own[i] = 0.5 * i;
  s.loaded.channel_changes.add(
      InstallRtkChannels{{corrected("gps_rtk_lat", 45.0, own), corrected("gps_rtk_de", 1.0)}});
  testing::apply_channel_step(s);
  const Channel& lat = channel_named(s, "gps_rtk_lat");
  ASSERT_EQ(lat.values.size(), 10u);
  EXPECT_EQ(lat.values[3], 48.0);
  ASSERT_TRUE(lat.time);
  EXPECT_EQ((*lat.time)[4], 2.0);
  const Channel& de = channel_named(s, "gps_rtk_de");
  EXPECT_FALSE(de.time);
  ASSERT_TRUE(de.cal);
  EXPECT_EQ(de.cal->unit, "m");
  ASSERT_TRUE(s.loaded.rtk_channels);
  EXPECT_EQ(s.loaded.rtk_channels->size(), 2u);
  const auto curve_of = [&](const PlotWindow& w) {
    return s.loaded.session->channels[w.curves.at(0).channel].name;
  };
  EXPECT_EQ(curve_of(s.view.tabs[1].windows[0]), "gps_rtk_lat");
  s.view.windows.push_back(testing::window_of_channels(
      *s.loaded.session, {*find_channel_exact(*s.loaded.session, "gps_rtk_lat")}));

  Channel fused;
  fused.name = "fused_lat";
  fused.values = Samples(10, 46.0);
  fused.is_virtual = true;
  s.loaded.channel_changes.add(InstallFusedChannels{{fused}});
  testing::apply_channel_step(s);
  EXPECT_EQ(channel_named(s, "gps_rtk_lat").values[3], 48.0);
  EXPECT_EQ(channel_named(s, "gps_rtk_de").values.size(), 10u);
  EXPECT_EQ(channel_named(s, "fused_lat").values.size(), 10u);
  EXPECT_EQ(curve_of(s.view.tabs[1].windows[0]), "gps_rtk_lat");

  s.loaded.channel_changes.add(InstallRtkChannels{{corrected("gps_rtk_lat", 44.0)}});
  testing::apply_channel_step(s);
  EXPECT_EQ(channel_named(s, "gps_rtk_lat").values[3], 47.0);
  EXPECT_EQ(s.view.windows.back().curves.at(0).full_max, 53.0);  // drawn from the new values
  EXPECT_FALSE(channel_named(s, "gps_rtk_lat").time);
  ASSERT_TRUE(s.loaded.rtk_channels);
  EXPECT_EQ(s.loaded.rtk_channels->size(), 1u);
}

}  // namespace
}  // namespace vexo
