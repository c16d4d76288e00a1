// A merge installed in place of the session it was made from keeps what the session built on
// its channels' names, although the merge renames them all under the session's prefix: the
// laps of its gate and split lines, its position pair, its formula channels (still computed,
// from the renamed channels); and a formula that no longer finds its channel says so.
#include "session/install/merged_session_install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/shell_test_support.h"
#include "data/logger_open.h"
#include "data/position_source.h"
#include "session/computed_channels/formula_refresh.h"
#include "session/install/session_install.h"
#include "session/laps/laps.h"
#include "session/merge/merge_dialog_model.h"
#include "session/view/tabs.h"
#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"
#include "tools/sample_session.h"

namespace vexo {
namespace {

const std::filesystem::path kMotecFile =
    VEXO_REALDATA_DIR "/motec/jLynx_Short_test_data_converter-written.ld";

class MergedSessionInstall : public ::testing::Test {
 protected:
  // The sample session opened as its file opens it (cut into laps at its gate), with a split
  // line half-way round and a formula channel over one of its recorded channels.
  MergedSessionInstall() {
    s.view.tabs.push_back(new_panel_tab("Panneau 1"));
    SampleSession sample = make_sample_session();
    const Samples& lat = sample.dataset.channels[0].values;
    const Samples& lng = sample.dataset.channels[1].values;
    const std::size_t half = lat.size() / 6;
    const double d = 2e-4;
    install_session(s, std::move(sample.dataset), V3dHeaderExtras{.laps = sample.laps});
    s.loaded.sector_lines = {Seg{{lat[half] - d, lng[half] - d}, {lat[half] + d, lng[half] + d}}};
    Channel speed2;
    speed2.name = "speed2";
    speed2.formula = "gps_speed_kmh * 2";
    s.loaded.session->channels.push_back(std::move(speed2));
    recompute_formulas_and_refresh(s.loaded, s.compare, s.view, s.jobs.formula_recompute, s.status);
    recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  }
  MergedSession merge_with(std::vector<MergeEntry> entries) {
    std::vector<MergeSource> sources{
        MergeSource{*s.loaded.session, merge_base_name(s.loaded.session->source), 0.0}};
    append_entry_copies(sources, entries);
    auto merged = merge_sources(sources);
    EXPECT_TRUE(merged.ok());
    return std::move(*merged);
  }
  const Channel& channel(const std::string& name) const {
    return s.loaded.session->channels.at(*find_channel_exact(*s.loaded.session, name));
  }

  ScopedLang lang{Lang::Fr};
  testing::TempHome home;
  AppState s;
};

TEST_F(MergedSessionInstall, AMotecFileMergedOntoTheSampleKeepsLapsPositionsAndFormulas) {
  if (!std::filesystem::exists(kMotecFile)) GTEST_SKIP() << "no real sample file";
  const std::vector<Lap> laps = s.loaded.session_laps;
  const std::vector<std::vector<double>> sectors = s.loaded.sector_times;
  ASSERT_GE(laps.size(), 3u);
  ASSERT_TRUE(std::any_of(sectors.begin(), sectors.end(),
                          [](const std::vector<double>& lap) { return lap.size() == 2; }));
  const Samples speed2 = channel("speed2").values;
  ASSERT_EQ(speed2.at(10), 2.0 * channel("gps_speed_kmh").values.at(10));

  auto motec = load_data_file(kMotecFile);
  ASSERT_TRUE(motec.ok()) << motec.error();
  MergedSession merged = merge_with({MergeEntry{.dataset = std::move(*motec), .name = "motec"}});
  const MergePlacement base = merged.placements.at(0);
  ASSERT_EQ(base.offset_s, 0.0);  // the file has no clock: the session stays where it was
  ASSERT_TRUE(install_merged_session(s, std::move(merged)));

  EXPECT_FALSE(s.status.error_text) << *s.status.error_text;
  // The same cuts; the last lap runs to the end of the merged time base, which spans every
  // channel (the 100 Hz damper ends a little after the 20 Hz channels).
  std::vector<Lap> expected = laps;
  expected.back().end = s.loaded.session->time.back();
  EXPECT_EQ(s.loaded.session_laps, expected);
  ASSERT_EQ(s.loaded.sector_times.size(), sectors.size());
  for (std::size_t i = 0; i + 1 < sectors.size(); ++i)
    EXPECT_EQ(s.loaded.sector_times[i], sectors[i]) << i;
  EXPECT_EQ(best_position_channel_names(*s.loaded.session),
            std::make_pair(base.prefix + ":gps_lat", base.prefix + ":gps_lng"));
  const Channel& formula = channel("speed2");
  EXPECT_EQ(formula.formula, "gps_speed_kmh * 2");
  EXPECT_EQ(formula.values, speed2);
}

// The session moves later on the merged timeline when the added source's clock is earlier:
// its manual cuts move with it, and a trigger follows its channel to the merged name.
TEST_F(MergedSessionInstall, CutsMoveWithTheSessionAndATriggerFollowsItsChannel) {
  s.analysis.lap_config.gate.reset();
  s.analysis.lap_config.manual = {40.0, 90.0};
  s.analysis.lap_config.trigger = TriggerConfig{.channel = "speed2", .threshold = 1e9};
  MergeEntry early{.dataset = testing::small_session(5, {"g"}), .name = "cam"};
  early.dataset.epoch_utc = *s.loaded.session->epoch_utc - 100.0;
  MergedSession merged = merge_with({std::move(early)});
  ASSERT_EQ(merged.placements.at(0).offset_s, 100.0);
  ASSERT_TRUE(install_merged_session(s, std::move(merged)));
  EXPECT_EQ(s.analysis.lap_config.manual, (std::vector<double>{140.0, 190.0}));
  EXPECT_EQ(s.analysis.lap_config.trigger->channel, "speed2");  // a formula keeps its name
  ASSERT_GE(s.loaded.session_laps.size(), 2u);
  EXPECT_EQ(s.loaded.session_laps[1].start, 140.0);
}

TEST_F(MergedSessionInstall, AFormulaThatNoLongerFindsItsChannelSaysSo) {
  MergedSession merged = merge_with({});
  std::erase_if(merged.dataset.channels,
                [](const Channel& ch) { return ch.name.ends_with(":gps_speed_kmh"); });
  ASSERT_TRUE(install_merged_session(s, std::move(merged)));
  EXPECT_EQ(s.status.error_text, "speed2 : Canal inconnu « gps_speed_kmh »");
  EXPECT_TRUE(channel("speed2").formula);
}

}  // namespace
}  // namespace vexo
