// The run against an in-process fake of the archives: validation, the day list, the
// fallback to nearby bases, the reference coordinates and the run's end on failures.

#include "rtk/rtk_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "base/read_cancelled.h"
#include "i18n/i18n.h"
#include "rtk/station_3040.h"
#include "testing/scoped_lang.h"

namespace vexo::rtk {
namespace {

using vexo::testing::kStation3040FirstEpoch;

constexpr double kNow = 1'800'000'000;  // 2027: every 2005 day is long over

// URL → answer; anything else is not found. A URL in `unreachable` fails as a transport.
struct FakeArchives {
  // Keyed by the exact URL; serving the same URL again replaces the earlier answer.
  std::map<std::string, HttpReply> replies;
  std::set<std::string> unreachable;
  // Requests in the order made, repeats and failures included.
  std::vector<std::string> asked;

  void serve(const std::string& url, const std::string& text) {
    replies[url] = HttpReply{200, {}, std::vector<std::uint8_t>(text.begin(), text.end())};
  }
  void serve_gz(const std::string& url, const std::string& text) {
    replies[url] = HttpReply{200, {}, vexo::testing::gzip_bytes(text)};
  }
  // Counts exact URLs, whereas asked_for below matches a fragment, which suits checks that a whole
  // archive was left alone.
  int count(const std::string& url) const {
    return static_cast<int>(std::count(asked.begin(), asked.end(), url));
  }
  bool asked_for(const std::string& part) const {
    return std::any_of(asked.begin(), asked.end(),
                       [&](const std::string& u) { return u.find(part) != std::string::npos; });
  }
};

// The http function keeps a reference to fake, so fake must outlive the returned services.
RtkServices fake_services(FakeArchives& fake, std::stop_token stop = {}) {
  RtkServices s;
  s.addresses.euref_archive = "https://euref.test";
  s.addresses.noaa_cors_archive = "https://noaa.test";
  s.addresses.igs_broadcast_archive = "https://igs.test";
  s.addresses.ngs_coordinates = "https://ngs.test";
  s.http = [&fake](const HttpRequest& r, std::stop_token) -> Result<HttpReply> {
    // Recorded before the answer is chosen, so refused and missing URLs count as asked too.
    fake.asked.push_back(r.url);
    // Two kinds of failure are kept apart. An error here means the transport broke, which ends the
    // run; an unknown URL below is a proper reply with status 404, which the run takes as a file
    // that is not there.
    if (fake.unreachable.count(r.url) != 0) return Err("connection refused");
    const auto it = fake.replies.find(r.url);
    if (it == fake.replies.end()) return HttpReply{404, {}, {}};
    return it->second;
  };
  s.sleep = [](std::chrono::milliseconds, std::stop_token) {};
  s.now = [] { return kNow; };
  s.stop = stop;
  return s;
}

// The coordinates stay unset, so a run on this base asks NGS for them unless the test fills coords
// in.
BaseStation noaa_base(std::string id, double km, bool archive = true) {
  BaseStation b;
  b.id = std::move(id);
  b.distance_km = km;
  b.has_archive = archive;
  b.network = BaseNetwork::NoaaCors;
  return b;
}

BaseStation euref_base(std::string id, double km) {
  BaseStation b = noaa_base(std::move(id), km);
  b.network = BaseNetwork::Euref;
  return b;
}

// Passes archive as false: such a base can be listed but has nothing to download.
BaseStation caster_base(std::string id, double km) {
  BaseStation b = noaa_base(std::move(id), km, false);
  b.network = BaseNetwork::Centipede;
  return b;
}

// The session inside the 3040 hour: UTC 00:09:42 to 00:50:00, so that the GPS window with
// its margins starts at 00:00:00 and stays on 2005-04-02.
RtkRequest hour_request() {
  RtkRequest r;
  r.session_epoch = kStation3040FirstEpoch;
  // With the 18 s between GPS and UTC, the start is 582 s, or 00:09:42 UTC and 00:10:00 GPS. The
  // 600 s margin brings it to 00:00:00; an earlier start would add day 091 to the downloads. The
  // end, 3000 + 18 + 600 s, is 01:00:18 GPS, so the window also touches hour 1.
  r.t_first = 600 - kGpsMinusUtc;
  r.t_last = 3000;
  r.smoothing_s = 60;
  r.absolute = true;
  return r;
}

const std::string kNoaaDay = "https://noaa.test/rinex/2005/092/";
const std::string kBrdc092 =
    "https://igs.test/root_ftp/IGS/BRDC/2005/092/BRDC00IGS_R_20050920000_01D_MN.rnx.gz";
const std::string kCoord3040 = "https://ngs.test/corsdata/coord/coord_14/3040_14.coord.txt";

// Serves the 3040 observations under another site's name if asked. The file name is the site, day
// 092, a 0 and the two-digit year, as in 30400920.05o.gz. p2_epochs says how many epochs from the
// start carry both codes.
void serve_3040_day(FakeArchives& fake, const std::string& site, int epochs, int p2_epochs = 120) {
  fake.serve_gz(kNoaaDay + site + "/" + site + "0920.05o.gz",
                vexo::testing::station_3040_observations(epochs, p2_epochs));
}

struct RunOutcome {
  // Starts as an error, so an outcome that was not filled in cannot pass for a success.
  Result<RtkResult> result = Err("not run");
  std::vector<std::string> log;

  int lines_starting(const std::string& prefix) const {
    return static_cast<int>(std::count_if(
        log.begin(), log.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
  }
};

// Runs the session to its end, then drains the progress texts into the log. Passing services
// replaces the default set, for tests that need their own clock or stop token.
RunOutcome run_against(FakeArchives& fake, const BaseStation& chosen,
                       const std::vector<BaseStation>& nearby, const RtkRequest& request,
                       const RtkServices* services = nullptr) {
  const RtkServices own = fake_services(fake);
  auto [tx, rx] = make_channel<RtkMessage>();
  RunOutcome out;
  out.result = run_rtk_session(chosen, nearby, request, tx, services ? *services : own);
  while (auto got = rx.try_receive().value) {
    if (const auto* p = std::get_if<RtkProgress>(&*got)) out.log.push_back(p->text);
  }
  return out;
}

class RtkRunTest : public ::testing::Test {
 protected:
  ScopedLang lang_{Lang::En};
  FakeArchives fake_;
};

// The limits come from the 600 s margin on both sides. A length of -1200 s leaves a window of
// exactly 0, and 258001 + 1200 s is one second over the 259200 s of three days. The empty log and
// request list show that the checks come before any work.
TEST_F(RtkRunTest, RefusesBeforeAnyDownload) {
  struct Case {
    BaseStation chosen;
    double t_first;
    double t_last;
    const char* en;
    const char* fr;
  };
  const Case cases[] = {
      {caster_base("CT", 3), 0, 600, "This base has no downloadable archive (real-time only).",
       "Cette base n'a pas d'archive téléchargeable (temps réel seulement)."},
      {noaa_base("3040", 3), 0, -1200, "Empty time window.", "Fenêtre temporelle vide."},
      {noaa_base("3040", 3), 0, 258001, "Session longer than 3 days: not supported.",
       "Session de plus de 3 jours : recalage non prévu."},
  };
  for (const Case& c : cases) {
    RtkRequest r = hour_request();
    r.t_first = c.t_first;
    r.t_last = c.t_last;
    // Set again on each pass because the previous one ended in French.
    lang_.set(Lang::En);
    const RunOutcome en = run_against(fake_, c.chosen, {}, r);
    ASSERT_FALSE(en.result);
    EXPECT_EQ(en.result.error(), c.en);
    EXPECT_TRUE(en.log.empty());
    lang_.set(Lang::Fr);
    EXPECT_EQ(run_against(fake_, c.chosen, {}, r).result.error(), c.fr);
  }
  EXPECT_TRUE(fake_.asked.empty());
}

// Reads the day list from the progress lines. Nothing is served, so each day answers 404 and the
// run fails after naming them; the error itself does not matter here.
TEST_F(RtkRunTest, DaysAreCutOnTheGpsWindow) {
  struct Case {
    double epoch;  // UTC of the session start
    double length;
    std::vector<std::string> days;
  };
  const double noon = kStation3040FirstEpoch + 43200;
  // 1200 s from 23:50 reach 00:10 of the next day, so two daily files are needed. Likewise, three
  // full days starting near noon touch four calendar days.
  const double late = kStation3040FirstEpoch + 86400 - 600;  // 23:50 UTC
  const Case cases[] = {
      {noon, 1200, {"2005/092"}},
      {late, 1200, {"2005/092", "2005/093"}},  // the window crosses 00:00 GPS
      {noon, 258000, {"2005/092", "2005/093", "2005/094", "2005/095"}},  // exactly 3 days
      {1136073600 + 43200, 1200, {"2006/001"}},                          // 2006-01-01 12:00
  };
  for (const Case& c : cases) {
    RtkRequest r;
    r.session_epoch = c.epoch;
    r.t_first = 0;
    r.t_last = c.length;
    const RunOutcome out = run_against(fake_, noaa_base("3040", 3), {}, r);
    ASSERT_FALSE(out.result);
    std::vector<std::string> expected;
    for (const std::string& d : c.days) {
      expected.push_back("Downloading observations of 3040 — " + d + "…");
    }
    EXPECT_EQ(out.log, expected);
  }
}

// Ten epochs are enough and nine are not. The nearby list repeats the chosen base and holds one
// without an archive; neither may cause a download, so just three are expected from four entries.
TEST_F(RtkRunTest, FallsBackToTheNextBaseWithTenEpochs) {
  serve_3040_day(fake_, "aaaa", 9);
  serve_3040_day(fake_, "bbbb", 9);
  serve_3040_day(fake_, "3040", 10);
  fake_.serve_gz(kBrdc092, vexo::testing::station_3040_navigation());
  BaseStation known = noaa_base("3040", 12.4);
  // With a position in the catalogue the run has no reason to ask NGS, which the /corsdata/ check
  // confirms.
  known.coords = StationCoordinates{-3978241.958, 3382840.234, 3649900.853, 0, 0, 0, 2005};
  const std::vector<BaseStation> nearby = {noaa_base("aaaa", 0), noaa_base("rtim", 1, false),
                                           noaa_base("bbbb", 5), known};
  const RunOutcome out = run_against(fake_, noaa_base("aaaa", 0), nearby, hour_request());
  ASSERT_TRUE(out.result) << out.result.error();
  EXPECT_EQ(out.lines_starting("Not enough data on this base — trying nearby bases…"), 1);
  EXPECT_EQ(out.lines_starting("Downloading observations of "), 3);  // aaaa, bbbb, 3040
  ASSERT_FALSE(out.result->notes.empty());
  // The note rounds the distance to 12 km, while the result keeps 12.4.
  EXPECT_EQ(out.result->notes.front(), "No data for the period on aaaa → 3040 (12 km).");
  EXPECT_EQ(out.result->base_id, "3040");
  EXPECT_EQ(out.result->network_label, "NOAA CORS");
  EXPECT_EQ(out.result->distance_km, 12.4);
  EXPECT_EQ(out.result->valid_count, 10u);
  EXPECT_TRUE(out.result->absolute);
  EXPECT_FALSE(fake_.asked_for("/corsdata/"));  // the catalogue's coordinates serve
  EXPECT_EQ(out.log.back(), "Base SPP solve (10 epochs)…");
}

TEST_F(RtkRunTest, TooFewEpochsOnTheOnlyCandidate) {
  const std::string kTooFew =
      "Too few base epochs inside the session window — check the session date/time.";
  const std::string kDelay =
      "Note: base archives are published with a delay (EUREF: a few minutes after each full "
      "UTC hour; NOAA CORS: the next day). For a just-recorded session, try again a bit later.";
  const RtkRequest r = hour_request();
  const double end = r.session_epoch + r.t_last;
  struct Case {
    double now;
    std::string error;
  };
  // The advice about publishing delays depends on the clock: it is there 3600 s after the
  // session's end, gone at 7300 s, and there again when the clock reads earlier than the session.
  for (const Case& c : {Case{end + 3600, kTooFew + " " + kDelay}, Case{end + 7300, kTooFew},
                        Case{0, kTooFew + " " + kDelay}}) {
    FakeArchives fake;
    serve_3040_day(fake, "3040", 9);
    RtkServices services = fake_services(fake);
    // Captures the loop's row by reference, which is fine because the run finishes within the same
    // pass.
    services.now = [&c] { return c.now; };
    const RunOutcome out = run_against(fake, noaa_base("3040", 3), {}, r, &services);
    ASSERT_FALSE(out.result);
    EXPECT_EQ(out.result.error(), c.error);
    EXPECT_EQ(out.lines_starting("Not enough data"), 0);
  }
}

// The coordinate file answers 404. The run must still succeed, asking once, but it reports a
// relative correction although the request had absolute set, and it explains this in two notes
// whose order is checked.
TEST_F(RtkRunTest, NoaaBaseWithoutCoordinateFileSolvesFromTheHeader) {
  serve_3040_day(fake_, "3040", 120);
  fake_.serve_gz(kBrdc092, vexo::testing::station_3040_navigation());
  const RunOutcome out = run_against(fake_, noaa_base("3040", 3), {}, hour_request());
  ASSERT_TRUE(out.result) << out.result.error();
  EXPECT_EQ(fake_.count(kCoord3040), 1);
  EXPECT_EQ(out.result->notes, (std::vector<std::string>{
                                   "Official coordinates unavailable: coord file not found",
                                   "No official coordinates: relative correction (drift only)."}));
  EXPECT_FALSE(out.result->absolute);
  EXPECT_EQ(out.lines_starting("Official coordinates (NGS)…"), 1);
}

TEST_F(RtkRunTest, TooFewSolutionsNamesBothCounts) {
  // All 120 epochs are read, so the ten-epoch check passes and the failure comes later, at the
  // solve. The message gives valid solutions over epochs, hence 9/120.
  serve_3040_day(fake_, "3040", 120, 9);  // only the first 9 epochs have both codes
  fake_.serve_gz(kBrdc092, vexo::testing::station_3040_navigation());
  const RunOutcome out = run_against(fake_, noaa_base("3040", 3), {}, hour_request());
  ASSERT_FALSE(out.result);
  EXPECT_EQ(out.result.error(), "Too few valid SPP solutions (9/120).");
  lang_.set(Lang::Fr);
  EXPECT_EQ(run_against(fake_, noaa_base("3040", 3), {}, hour_request()).result.error(),
            "Trop peu de solutions SPP valides (9/120).");
}

// P433's 17 minutes of 2019-01-01 from 20:56 GPS, as the EUREF daily file of its day.
void serve_p433_day(FakeArchives& fake) {
  // EUREF files are found through the folder's listing, so both the listing and the file it names
  // have to be served.
  const std::string dir = "https://euref.test/root_ftp/EUREF/obs/2019/001/";
  const std::string name = "P43300USA_R_20190010000_01D_30S_MO.crx.gz";
  fake.serve(dir, "<a href=\"" + name + "\">" + name + "</a>\n");
  fake.serve_gz(dir + name, vexo::testing::realdata_text(
                                "rinex/georinex_P43300USA_R_20190012056_17M_15S_MO.crx"));
}

// Reaching the solve's error shows that the run went on without coordinates, and the request list
// shows that it did not look for them at NGS, unlike a NOAA base.
TEST_F(RtkRunTest, EurefBaseWithoutCoordinatesNeverAsksNgs) {
  serve_p433_day(fake_);
  fake_.serve_gz(
      "https://igs.test/root_ftp/IGS/BRDC/2019/001/BRDC00IGS_R_20190010000_01D_MN.rnx.gz",
      vexo::testing::station_3040_navigation());  // of another day: nothing solves
  RtkRequest r;
  r.session_epoch = 1546376160;  // 2019-01-01 20:56 UTC
  r.t_first = 0;
  r.t_last = 1000;
  const RunOutcome out = run_against(fake_, euref_base("P433", 2), {}, r);
  ASSERT_FALSE(out.result);
  EXPECT_TRUE(out.result.error().starts_with("Too few valid SPP solutions ("))
      << out.result.error();
  EXPECT_FALSE(fake_.asked_for("/corsdata/"));
  EXPECT_EQ(out.lines_starting("NRT hours"), 0);  // the daily file was there
}

// The window ends at 10:16:40 UTC plus its margin, far from the file's 20:56. The daily file was
// found, so the hourly archive must not be tried even though no epoch is usable.
TEST_F(RtkRunTest, DailyFileWithoutEpochsInTheWindowIsNotReplacedByHours) {
  serve_p433_day(fake_);
  RtkRequest r;
  r.session_epoch = 1546336800;  // 2019-01-01 10:00 UTC, hours before the file's epochs
  r.t_first = 0;
  r.t_last = 1000;
  const RunOutcome out = run_against(fake_, euref_base("P433", 2), {}, r);
  ASSERT_FALSE(out.result);
  EXPECT_TRUE(out.result.error().starts_with("Too few base epochs")) << out.result.error();
  EXPECT_FALSE(fake_.asked_for("/nrt/"));
}

TEST_F(RtkRunTest, NrtListingIsFetchedOncePerRun) {
  // Neither EUREF base has a daily file: both fall back to hours 0 and 1 of the same day.
  const std::string nrt = "https://euref.test/root_ftp/EUREF/nrt/092/";
  // Hour 0 has a listing without either station, and hour 1 is not served at all. Both are asked
  // once for two bases, so a missing listing is remembered as well as a found one.
  fake_.serve(nrt + "00/", "OTHER00XXX_R_20050920000_01H_30S_MO.crx.gz\n");
  const RunOutcome out =
      run_against(fake_, euref_base("WTZR", 1), {euref_base("POTS", 2)}, hour_request());
  ASSERT_FALSE(out.result);
  EXPECT_EQ(fake_.count(nrt + "00/"), 1);
  EXPECT_EQ(fake_.count(nrt + "01/"), 1);
  // The daily listing is not shared in this way: each of the two bases asks for it.
  EXPECT_EQ(fake_.count("https://euref.test/root_ftp/EUREF/obs/2005/092/"), 2);
  EXPECT_EQ(out.lines_starting("Not enough data on this base"), 1);
}

TEST_F(RtkRunTest, NetworkFailureOnTheThirdDayEndsTheRun) {
  RtkRequest r;
  r.session_epoch = kStation3040FirstEpoch + 43200;
  r.t_first = 0;
  // From noon on day 092, two days reach noon on day 094, so three daily files are wanted.
  r.t_last = 2 * 86400;
  const std::string third = "https://noaa.test/rinex/2005/094/3040/30400940.05o.gz";
  // The first two days answer 404 and the run carries on. The broken transport on the third ends
  // it with an error naming the URL, and the nearby base is not tried: falling back is for missing
  // data, not for a failing network.
  fake_.unreachable.insert(third);
  const RunOutcome out = run_against(fake_, noaa_base("3040", 3), {noaa_base("near", 9)}, r);
  ASSERT_FALSE(out.result);
  EXPECT_TRUE(out.result.error().starts_with("network: ")) << out.result.error();
  EXPECT_NE(out.result.error().find(third), std::string::npos);
  EXPECT_EQ(out.lines_starting("Downloading observations of 3040"), 3);
  EXPECT_FALSE(fake_.asked_for("/near"));
}

// The stop is requested before the run starts, so no URL may be asked. The error must be one that
// is_read_cancelled recognises, which lets a caller tell a cancelled run from a failed one.
TEST_F(RtkRunTest, StopRequestEndsTheRunAtOnce) {
  std::stop_source stop;
  stop.request_stop();
  const RtkServices services = fake_services(fake_, stop.get_token());
  const RunOutcome out = run_against(fake_, noaa_base("3040", 3), {}, hour_request(), &services);
  ASSERT_FALSE(out.result);
  EXPECT_TRUE(is_read_cancelled(out.result.error())) << out.result.error();
  EXPECT_TRUE(fake_.asked.empty());
}

}  // namespace
}  // namespace vexo::rtk
