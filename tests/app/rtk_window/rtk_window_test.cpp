// The GPS alignment window in the running program's frames, its jobs scripted: it opens on
// the session's start time and position channels, the typed offset moves the start; the search
// fills the table (real-time bases cannot be chosen, the first base with archives is), the run logs
// its progress and its channels reach the session through the channel step; the log shows its last
// four lines; the summary reads in both languages; and a session installed while the jobs ran takes
// none of their late answers.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "VexoFramework/testing/headless.h"
#include "app/commands/command_run.h"
#include "app/frame_lookup_support.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "i18n/i18n.h"
#include "session/install/session_install.h"
#include "session/rtk/rtk_answers.h"
#include "session/rtk/rtk_scripted_jobs.h"
#include "testing/headless_typing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double kStart = 1717200000.0 + 50645.0;  // 2024-06-01 14:04:05 UTC

rtk::RtkResult rtk_result(bool absolute) {
  rtk::RtkResult r;
  r.times = {kStart - 600.0, kStart + 600.0};
  r.east = {1.0, 1.0};
  r.north = {2.0, 2.0};
  r.up = {0.0, 0.0};
  r.base_id = "BRST00FRA";
  r.network_label = "EUREF/EPN";
  r.distance_km = 12.34;
  r.valid_count = 120;
  r.mean_east = 1.0;
  r.mean_north = -2.0;
  r.mean_up = 0.5;
  r.std_east = 0.3;
  r.std_north = 0.4;
  r.std_up = 0.9;
  r.absolute = absolute;
  return r;
}

struct RtkWindowFrames {
  ScopedLang lang{Lang::Fr};
  testing::TempHome home;
  fw::testing::HeadlessUi ui;
  AppState s = testing::started_app();
  testing::ScriptedRtkJobs jobs;

  RtkWindowFrames() {
    Dataset ds = testing::north_east_session();  // 45° N 5° E heading north-east, 20 s
    ds.epoch_utc = kStart + 0.25;
    EXPECT_TRUE(install_session(s, std::move(ds), {}));
    s.dialogs.rtk.jobs = jobs.starters();
    run_command(s, CommandId::GpsAlignment);
    show();
  }
  std::function<void()> frame() {
    return [this] { app_update(s); };
  }
  void show(int n = 3) { ui.frames(n, frame()); }
  bool drawn(std::string_view text) const { return !testing::text_rects(ui, text).empty(); }
  void click(std::string_view text) {
    ui.click(testing::text_centre(ui, text), frame());
    show(2);
  }
  // The search answered with a real-time base first, then two with archives.
  void search() {
    click("Rechercher les bases proches");
    jobs.send_catalogue(
        rtk::BaseCatalogue{{testing::scripted_base("CT01", 3.0, false, rtk::BaseNetwork::Centipede),
                            testing::scripted_base("BRST00FRA", 12.34, true),
                            testing::scripted_base("abcd", 40.0, true, rtk::BaseNetwork::NoaaCors)},
                           {"NOAA CORS : catalogue vide."}});
    show();
  }
};

TEST(RtkWindow, PrefilledThenSearchedThenRunIntoTheSession) {
  RtkWindowFrames f;
  EXPECT_TRUE(f.drawn("Recalage GPS (DGNSS)"));
  EXPECT_TRUE(f.drawn("2024-06-01"));
  EXPECT_TRUE(f.drawn("14:04:05"));
  EXPECT_TRUE(f.drawn("Heure lue dans le fichier (horloge calée GPS)."));
  EXPECT_TRUE(f.drawn("45,00100° ; 5,00100°"));
  EXPECT_TRUE(f.drawn("gps_lat"));
  EXPECT_TRUE(f.drawn("gps_lng"));
  // No base chosen yet: the run cannot start.
  f.click("Télécharger et recaler");
  EXPECT_TRUE(f.jobs.requests.empty());

  f.click("Rechercher les bases proches");
  ASSERT_EQ(f.jobs.searched.size(), 1u);
  EXPECT_NEAR(f.jobs.searched[0].first, 45.001, 1e-9);
  EXPECT_NEAR(f.jobs.searched[0].second, 5.001, 1e-9);
  EXPECT_TRUE(f.drawn("Interrogation des réseaux…"));
  f.click("Rechercher les bases proches");  // disabled while it runs
  EXPECT_EQ(f.jobs.searched.size(), 1u);
  f.jobs.send_catalogue(
      rtk::BaseCatalogue{{testing::scripted_base("CT01", 3.0, false, rtk::BaseNetwork::Centipede),
                          testing::scripted_base("BRST00FRA", 12.34, true),
                          testing::scripted_base("abcd", 40.0, true, rtk::BaseNetwork::NoaaCors)},
                         {"NOAA CORS : catalogue vide."}});
  f.show();
  EXPECT_FALSE(f.drawn("Interrogation des réseaux…"));
  EXPECT_EQ(f.s.dialogs.rtk.selected, 1u);
  for (const char* text : {"Réseau", "Centipede-RTK", "BRST00FRA", "12,3 km", "NOAA CORS", "abcd",
                           "temps réel (NTRIP) seulement", "NOAA CORS : catalogue vide."}) {
    EXPECT_TRUE(f.drawn(text)) << text;
  }
  EXPECT_GE(testing::text_rects(f.ui, "—").size(), 2u);  // the real-time row and no altitude

  // The file's clock runs 1 h 30 ahead of UTC, typed with a decimal comma.
  const ImRect offset_label = testing::text_rects(f.ui, "décalage h :").at(0);
  testing::type_into_field(
      f.ui, f.frame(),
      {offset_label.Max.x + ImGui::GetStyle().ItemSpacing.x + 20, offset_label.GetCenter().y}, 2,
      "1,5");
  EXPECT_EQ(f.s.dialogs.rtk.utc_offset_h, 1.5);
  f.click("Télécharger et recaler");
  ASSERT_EQ(f.jobs.requests.size(), 1u);
  const rtk::RtkRequest& r = f.jobs.requests[0];
  EXPECT_EQ(r.session_epoch, kStart - 5400.0);
  EXPECT_EQ(r.t_first, 0.0);
  EXPECT_NEAR(r.t_last, 19.9, 1e-9);
  EXPECT_EQ(r.smoothing_s, 120.0);
  EXPECT_TRUE(r.absolute);
  EXPECT_EQ(f.jobs.bases_run[0].id, "BRST00FRA");
  ASSERT_EQ(f.jobs.nearby_run[0].size(), 1u);
  EXPECT_EQ(f.jobs.nearby_run[0][0].id, "abcd");
  EXPECT_TRUE(f.drawn("Base BRST00FRA (12,3 km)…"));

  f.jobs.send(rtk::RtkProgress{"Téléchargement des éphémérides 2024/153…"});
  f.show();
  EXPECT_TRUE(f.drawn("Téléchargement des éphémérides 2024/153…"));
  rtk::RtkResult result = rtk_result(true);
  result.notes = {"Pas de données pour la période sur BRST00FRA → abcd (40 km)."};
  f.jobs.send(rtk::RtkDone{result});
  f.show();
  EXPECT_TRUE(f.drawn("Recalage terminé."));
  EXPECT_TRUE(
      f.drawn("Recalé sur BRST00FRA (EUREF/EPN, 12,3 km) — 120 époques — correction absolue"));
  EXPECT_TRUE(f.drawn("Pas de données pour la période sur BRST00FRA → abcd (40 km)."));
  const Dataset& ds = *f.s.loaded.session;
  const auto lat = find_channel_exact(ds, "gps_rtk_lat");
  ASSERT_TRUE(lat);
  // 2 m of north error at 45° is 1.8e-5 degrees of latitude taken off.
  EXPECT_NEAR(ds.channels[*lat].values[0], 45.0 - 1.7997e-5, 1e-8);
  EXPECT_TRUE(find_channel_exact(ds, "gps_rtk_dn"));
  ASSERT_TRUE(f.s.loaded.rtk_channels);
  EXPECT_EQ(f.s.loaded.rtk_channels->size(), 4u);  // no altitude channel
  EXPECT_TRUE(f.s.dialogs.rtk.applied);
}

TEST(RtkWindow, TheLogShowsItsLastFourLines) {
  RtkWindowFrames f;
  for (int i = 0; i < 201; ++i) append_rtk_log(f.s.dialogs.rtk.log, "ligne " + std::to_string(i));
  f.show();
  EXPECT_EQ(f.s.dialogs.rtk.log.size(), 101u);
  for (int i = 197; i <= 200; ++i) EXPECT_TRUE(f.drawn("ligne " + std::to_string(i))) << i;
  EXPECT_FALSE(f.drawn("ligne 196"));
}

TEST(RtkWindow, TheSummaryInBothLanguages) {
  struct Case {
    Lang lang;
    bool absolute;
    const char* summary;
    const char* shift;
  };
  const Case cases[] = {
      {Lang::Fr, true,
       "Recalé sur BRST00FRA (EUREF/EPN, 12,3 km) — 120 époques — correction absolue",
       "Décalage moyen E/N/U : +1,00 / −2,00 / +0,50 m — σ 0,30 / 0,40 / 0,90 m"},
      {Lang::En, false,
       "Aligned on BRST00FRA (EUREF/EPN, 12.3 km) — 120 epochs — relative correction (drift)",
       "Mean shift E/N/U : +1.00 / -2.00 / +0.50 m — σ 0.30 / 0.40 / 0.90 m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    RtkWindowFrames f;
    f.s.prefs.user.lang = c.lang;
    f.s.dialogs.rtk.result = rtk_result(c.absolute);
    f.s.dialogs.rtk.applied = true;
    f.show();
    EXPECT_TRUE(f.drawn(c.summary));
    EXPECT_TRUE(f.drawn(c.shift));
    EXPECT_TRUE(f.drawn(c.lang == Lang::Fr ? "Recalage GPS (DGNSS)" : "GPS alignment (DGNSS)"));
  }
}

// The jobs of one session answer after another was installed: nothing of theirs lands in
// the new session, whose epoch they were not asked for.
TEST(RtkWindow, ASessionInstalledMeanwhileTakesNoLateAnswer) {
  RtkWindowFrames f;
  f.search();
  f.click("Télécharger et recaler");
  f.click("Rechercher les bases proches");
  ASSERT_TRUE(f.s.dialogs.rtk.run_rx && f.s.dialogs.rtk.catalogue_rx);
  Dataset other = testing::north_east_session();
  other.source = "/logs/other.vbo";
  ASSERT_TRUE(install_session(f.s, std::move(other), {}));
  f.jobs.send(rtk::RtkDone{rtk_result(true)});
  f.jobs.send_catalogue(rtk::BaseCatalogue{{testing::scripted_base("BRST00FRA", 12.34, true)}, {}});
  f.show();
  EXPECT_FALSE(find_channel_exact(*f.s.loaded.session, "gps_rtk_lat"));
  EXPECT_FALSE(f.s.loaded.rtk_channels);
  EXPECT_FALSE(f.s.dialogs.rtk.result);
  EXPECT_TRUE(f.s.dialogs.rtk.bases.empty());
  EXPECT_FALSE(f.s.dialogs.rtk.run_rx || f.s.dialogs.rtk.catalogue_rx);
  // The jobs were dropped: their workers learn it at their next send.
  EXPECT_FALSE(f.jobs.run_tx->send(rtk::RtkProgress{"late"}));
}

}  // namespace
}  // namespace vexo
