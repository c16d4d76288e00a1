// What a session carries across a merge of its own: its formula channels under their names,
// and its lap settings moved to where the merge placed it.
#include "data/merge_carry_over.h"

#include <gtest/gtest.h>

namespace vexo {
namespace {

Dataset carry_session() {
  Dataset ds;
  ds.channels.push_back(Channel{.name = "rpm", .values = {1, 2}});
  Channel f{.name = "speed2", .values = {4, 6}, .cal = ChannelCal{1.0, 0.0, "km/h"}};
  f.formula = "speed * 2";
  ds.channels.push_back(f);
  Channel clash{.name = "cam:g"};
  clash.formula = "rpm";
  ds.channels.push_back(clash);
  return ds;
}

TEST(MergeCarryOver, FormulaChannelsKeepTheirNamesAndLoseTheirValues) {
  Dataset merged;
  for (const char* name : {"base:rpm", "base:speed2", "cam:g"})
    merged.channels.push_back(Channel{.name = name, .values = {0}});
  carry_formula_channels(carry_session(), merged);
  // A name a merged channel already has stays that channel's.
  ASSERT_EQ(merged.channels.size(), 4u);
  const Channel& carried = merged.channels[3];
  EXPECT_EQ(carried.name, "speed2");
  EXPECT_EQ(carried.formula, "speed * 2");
  EXPECT_EQ(carried.cal, (ChannelCal{1.0, 0.0, "km/h"}));
  EXPECT_TRUE(carried.values.empty());
  EXPECT_FALSE(merged.channels[2].formula);
}

TEST(MergeCarryOver, LapSettingsFollowTheSession) {
  struct Case {
    const char* trigger;
    const char* after;
  };
  const Case cases[] = {
      {"rpm", "base:rpm"},     // a recorded channel is renamed by the merge
      {"speed2", "speed2"},    // a formula channel is carried under its name
      {"missing", "missing"},  // nothing to follow
  };
  const Dataset session = carry_session();
  for (const Case& c : cases) {
    LapConfig config;
    config.manual = {10.0, 25.5};
    config.trigger = TriggerConfig{.channel = c.trigger, .threshold = 3.0};
    config.gate = GateConfig{{46.0, 6.0}, {46.1, 6.1}};
    config.min_lap_s = 20.0;
    config.lap0 = Lap0Config{3.0, 20.0};
    const LapConfig after = lap_config_after_merge(config, session, MergePlacement{"base", 100.0});
    LapConfig expected = config;
    expected.manual = {110.0, 125.5};
    expected.trigger->channel = c.after;
    EXPECT_EQ(after, expected) << c.trigger;
  }
}

}  // namespace
}  // namespace vexo
