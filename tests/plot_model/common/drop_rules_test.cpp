// Which channels a window takes on a drop: a G-G diagram takes accelerations only, however
// their unit is written, and a channel without a unit; other kinds take anything.

#include "plot_model/common/drop_rules.h"

#include <gtest/gtest.h>

#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

TEST(AccelerationUnit, SpellingsOfAnAccelerationAndOthers) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},       {"  ", true},    {"g", true},      {"G", true},     {" g ", true},
      {"mg", true},     {"m/s²", true},  {"m/s^2", true},  {"m/s2", true},  {"M/S2", true},
      {"m s^-2", true}, {"m·s⁻²", true}, {"ms-2", true},   {"m/s/s", true}, {"ft/s²", true},
      {"ft/s^2", true}, {"mm", false},   {"m/s", false},   {"km/h", false}, {"deg", false},
      {"°/s", false},   {"rpm", false},  {"gal/h", false}, {"m", false},    {"bar", false},
      {"kg", false},
  };
  for (const auto& [unit, want] : cases) EXPECT_EQ(acceleration_unit(unit), want) << unit;
}

TEST(DropRefusal, AGgWindowTurnsAwayAChannelThatIsNoAcceleration) {
  Dataset ds = testing::session_of(3, 1.0, {{"acc_y", {0, 1, 2}}, {"damper_fl", {0, 1, 2}}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "g"};
  ds.channels[1].cal = ChannelCal{1.0, 0.0, " mm "};
  PlotWindow gg = new_plot_window(0, "gg", {}, YLayoutOverlay{});
  gg.kind = PlotKind::Gg;
  EXPECT_FALSE(drop_refusal(gg, ds, 0));
  {
    ScopedLang lang{Lang::Fr};
    EXPECT_EQ(drop_refusal(gg, ds, 1),
              "« damper_fl » en mm n'est pas une accélération : canal non ajouté au diagramme "
              "G-G.");
  }
  ScopedLang lang{Lang::En};
  EXPECT_EQ(drop_refusal(gg, ds, 1),
            "“damper_fl” in mm is not an acceleration: channel not added to the G-G diagram.");
  // Other kinds take it, and an index outside the session is no refusal of this rule's.
  PlotWindow time = new_plot_window(1, "t", {}, YLayoutOverlay{});
  EXPECT_FALSE(drop_refusal(time, ds, 1));
  EXPECT_FALSE(drop_refusal(gg, ds, 7));
}

}  // namespace
}  // namespace vexo
