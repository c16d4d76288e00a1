// A whole base correction against fake archives on a local server, over the real HTTP client:
// GSI station 3040 served as a NOAA CORS site (its ArcGIS entry, its RINEX day, its NGS
// coordinates, the IGS broadcast file), and a rover standing on the base itself, whose fixes
// are the program's own single-point solutions of 3040. The base's error then is the
// rover's, and the corrected track must land on the station's known position.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "i18n/i18n.h"
#include "net/https_client.h"
#include "net/local_http_server.h"
#include "rinex/rinex_navigation.h"
#include "rinex/rinex_observations.h"
#include "rtk/base_catalogue.h"
#include "rtk/base_spp.h"
#include "rtk/corrected_channels.h"
#include "rtk/rtk_run.h"
#include "rtk/station_3040.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo::rtk {
namespace {

namespace fs = std::filesystem;
using vexo::testing::gzip_bytes;
using vexo::testing::kStation3040Position;

// The run's clock, handed over through services(). A fixed value later than the 2005 and 2019
// sessions keeps the outcome independent of the day the suite runs.
constexpr double kEndToEndNow = 1'800'000'000;  // 2027
constexpr double kDegPerRadian = 57.29577951308232;

// The paths start with a slash because they also serve as route keys and request paths.
// SetUpTestSuite strips it with substr(1): joining an fs::path with an absolute right-hand side
// would drop the left side, and the file would land outside the temporary folder.
const std::string kObsPath = "/rinex/2005/092/3040/30400920.05o.gz";
const std::string kCoordPath = "/corsdata/coord/coord_14/3040_14.coord.txt";
const std::string kBrdcPath = "/root_ftp/IGS/BRDC/2005/092/BRDC00IGS_R_20050920000_01D_MN.rnx.gz";
// The query string belongs to the key: set_routes writes this whole text as the JSON member name.
const std::string kArcgisPath =
    "/C8EMgrsFcRFL6LrL/arcgis/rest/services/NOAA_CORS_Network_Test/FeatureServer/0/"
    "query?where=1%3D1&outFields=SITEID,LAT,LON,STATUS&returnGeometry=false&resultOffset=0&f="
    "json";

// 3040 as the service lists it, behind an entry whose SITEID could climb out of a path.
const std::string kArcgisPage =
    R"({"features":[{"attributes":{"SITEID":"../x","LAT":35.1,"LON":139.6,"STATUS":""}},)"
    R"({"attributes":{"SITEID":"3040","LAT":35.132057,"LON":139.624307,)"
    R"("STATUS":"Operational"}}],"exceededTransferLimit":false})";

// As NGS writes its coordinate files; no velocity, so the position holds in 2005.
const char* kNgsCoordFile =
    " 3040  GSI test station\n"
    "\n"
    " ITRF2014 POSITION (EPOCH 2010.0)\n"
    " Computed in Jul 2017 using data through gpswk 1933.\n"
    "     X =  -3978241.958 m     latitude    =  35 07 55.40544 N\n"
    "     Y =   3382840.234 m     longitude   = 139 37 27.50368 E\n"
    "     Z =   3649900.853 m     ellipsoid height =   73.908 m\n"
    "\n"
    " ITRF2014 VELOCITY\n"
    "     VX =    0.0000 m/yr     northward =    0.0000 m/yr\n"
    "     VY =    0.0000 m/yr     eastward  =    0.0000 m/yr\n"
    "     VZ =    0.0000 m/yr     upward    =    0.0000 m/yr\n";

// Creates the missing parent folders first, since ofstream does not. Binary mode keeps gzip data
// intact on platforms that translate line ends.
void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void write_text(const fs::path& path, const std::string& text) {
  write_bytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// One server for the suite; each case writes its own routes and cache folder.
class RtkEndToEnd : public ::testing::Test {
 protected:
  // The archive files are in place before the server starts, and root_ must exist first because
  // its path is the server's argument. The same folder later receives each case's routes.json.
  static void SetUpTestSuite() {
    root_ = std::make_unique<TempDir>("vexo_rtk_archives");
    const fs::path files = root_->path() / "files";
    write_bytes(files / kObsPath.substr(1),
                gzip_bytes(vexo::testing::realdata_text("rinex/rtklib_30400920.05o")));
    write_text(files / kCoordPath.substr(1), kNgsCoordFile);
    write_bytes(files / kBrdcPath.substr(1), gzip_bytes(vexo::testing::station_3040_navigation()));
    // P433's 17 minutes of 2019-01-01 as a EUREF hourly file.
    write_bytes(files / "root_ftp/EUREF/nrt/001/20/P43300USA_R_20190012000_01H_30S_MO.crx.gz",
                gzip_bytes(vexo::testing::realdata_text(
                    "rinex/georinex_P43300USA_R_20190012056_17M_15S_MO.crx")));
    server_ = std::make_unique<vexo::testing::LocalHttpServer>(
        VEXO_SOURCE_DIR "/tests/rtk/archive_server.py",
        std::vector<std::string>{root_->path().string()});
  }
  // The reverse of the set-up: the server goes before the folder it was started on.
  static void TearDownTestSuite() {
    server_.reset();
    root_.reset();
  }
  // A fatal failure in SetUp makes googletest skip the test body, so a server that did not start
  // is reported once here and not as a string of network errors.
  void SetUp() override { ASSERT_TRUE(server_->running()); }

  // The routes of every case, then the case's own (JSON members, comma-separated).
  void set_routes(const std::string& extra) {
    // The case's members come after the default ArcGIS entry. "three failing sources" names
    // kArcgisPath again with a 404, which puts the key in the object twice, and that case needs
    // the later one to win.
    std::string json = "{\"" + kArcgisPath + "\": [{\"body\": " + quoted(kArcgisPage) + "}]";
    if (!extra.empty()) json += ", " + extra;
    // The new routes are on disk before /_reset is asked. The function must return void because
    // ASSERT_TRUE leaves it with a bare return.
    write_text(root_->path() / "routes.json", json + "}");
    HttpRequest reset;
    reset.url = server_->url("/_reset");
    ASSERT_TRUE(https_get(reset));
  }
  // Splits the server's log into lines, compared later with request paths. A line counts once its
  // newline arrives, so trailing text without one is dropped; a failed request gives an empty
  // list.
  std::vector<std::string> served() const {
    HttpRequest log;
    log.url = server_->url("/_log");
    const auto reply = https_get(log);
    std::vector<std::string> out;
    if (!reply) return out;
    std::string line;
    for (std::uint8_t c : reply->body) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += static_cast<char>(c);
      }
    }
    return out;
  }

  // Builds what the run needs from outside: the real HTTP client, a fixed clock and a sleep that
  // does not wait. The sleep captures this, so the returned object must not outlive the fixture.
  RtkServices services(const fs::path& cache) {
    RtkServices s;
    const std::string base = server_->url("");
    // The seven archives share one server, so a route is told apart by its path alone.
    s.addresses = {base, base, base, base, base, base, base};
    s.cache_dir = cache;
    s.http = [](const HttpRequest& r, std::stop_token stop) { return https_get(r, stop); };
    // Retry pauses are recorded, not slept. This keeps the suite fast and lets FaultPaths compare
    // the exact back-off, for example 500, 1000 and 2000 ms.
    s.sleep = [this](std::chrono::milliseconds ms, std::stop_token) { waits_.push_back(ms); };
    s.now = [] { return kEndToEndNow; };
    return s;
  }

  // Makes a JSON string literal. Just the quote and the backslash are escaped, which is enough for
  // kArcgisPage; text with line breaks or other control characters would give invalid JSON.
  static std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  }

  // Static because googletest builds a new fixture object per test, while the folder and the
  // server are shared by the suite. waits_ below is per object, so it starts empty in each test.
  static inline std::unique_ptr<TempDir> root_;
  static inline std::unique_ptr<vexo::testing::LocalHttpServer> server_;
  std::vector<std::chrono::milliseconds> waits_;
  // The cases compare message texts literally, so the language is pinned.
  ScopedLang lang_{Lang::En};
};

// The rover: 3040's own single-point fixes as gps_lat/gps_lng/gps_alt on UTC session times.
struct RoverSession {
  Dataset ds;
  double epoch = 0;  // UTC of the first fix
  double t_last = 0;
};

// Reads the observations with bounds wide enough to keep the whole file, solves them from the
// header's approximate position and turns the fixes into channels. If reading or solving fails,
// the session comes back empty; callers must check ds.time before using it.
RoverSession rover_on_the_base() {
  const auto obs = rinex::read_rinex_observations(
      vexo::testing::realdata_text("rinex/rtklib_30400920.05o"), -1e12, 1e12);
  const auto nav = rinex::read_rinex_navigation(vexo::testing::station_3040_navigation());
  RoverSession out;
  if (!obs || !nav || !obs->approx_position) return out;
  const std::vector<SppSolution> fixes = solve_base_spp(obs->epochs, *nav, *obs->approx_position);
  if (fixes.empty()) return out;
  // Solutions carry GPS time and sessions UTC, hence the subtraction. The same offset is taken off
  // each sample below, so the first sample time is exactly 0.
  out.epoch = fixes.front().time - kGpsMinusUtc;
  Samples t;
  Samples lat;
  Samples lng;
  Samples alt;
  for (const SppSolution& f : fixes) {
    const Geodetic g = ecef_to_geodetic({f.x, f.y, f.z});
    t.push_back(f.time - kGpsMinusUtc - out.epoch);
    // ecef_to_geodetic answers in radians, while the gps_* channels hold degrees.
    lat.push_back(g.lat * kDegPerRadian);
    lng.push_back(g.lon * kDegPerRadian);
    alt.push_back(g.h);
  }
  // Must be read before t is moved into the dataset on the next line.
  out.t_last = t.back();
  out.ds.time = std::move(t);
  // The order matters: ZeroBaselineLandsOnTheKnownPosition picks latitude, longitude and altitude
  // by index 0, 1 and 2.
  out.ds.channels.push_back({.name = "gps_lat", .values = std::move(lat)});
  out.ds.channels.push_back({.name = "gps_lng", .values = std::move(lng)});
  out.ds.channels.push_back({.name = "gps_alt", .values = std::move(alt)});
  return out;
}

// The window runs from the first fix to the last, and absolute asks for a correction onto the
// station's known coordinates, not just a removal of drift.
RtkRequest request_for(const RoverSession& s) {
  RtkRequest r;
  r.session_epoch = s.epoch;
  r.t_first = 0;
  r.t_last = s.t_last;
  r.smoothing_s = 120;
  r.absolute = true;
  return r;
}

// The means show a constant offset, the RMS also the scatter. Two fixes 1 m east and 1 m west of
// the station have a horizontal mean of 0 but an RMS of 1 m.
struct TrackError {
  double mean_horizontal = 0;  // of the mean position, metres
  double mean_vertical = 0;
  double rms_horizontal = 0;  // of each fix
};

// Each fix's distance from the station in local metres.
TrackError track_error(std::span<const double> lat, std::span<const double> lng,
                       std::span<const double> alt) {
  // Builds metres per radian at the station: north from the meridian's curvature, east from the
  // parallel's radius, which shrinks with cos(lat). Both include the station's height. The scales
  // are computed once, which holds because the fixes lie close to the station.
  const Geodetic known = ecef_to_geodetic(kStation3040Position);
  const double s = std::sin(known.lat);
  const double w = 1 - kWgs84E2 * s * s;
  const double north_m = 6335439.3272928195 / (w * std::sqrt(w)) + known.h;
  const double east_m = (kWgs84A / std::sqrt(w) + known.h) * std::cos(known.lat);
  double se = 0;
  double sn = 0;
  double su = 0;
  double sq = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < lat.size() && i < lng.size() && i < alt.size(); ++i) {
    // A fix needs all three values; n counts just those kept, so gaps do not pull the averages
    // towards zero.
    if (!std::isfinite(lat[i]) || !std::isfinite(lng[i]) || !std::isfinite(alt[i])) continue;
    const double e = (lng[i] / kDegPerRadian - known.lon) * east_m;
    const double nn = (lat[i] / kDegPerRadian - known.lat) * north_m;
    se += e;
    sn += nn;
    su += alt[i] - known.h;
    sq += e * e + nn * nn;
    ++n;
  }
  // With nothing to average, a huge error is returned so that the limits fail; zeros would pass
  // them.
  if (n == 0) return {1e9, 1e9, 1e9};
  const double k = static_cast<double>(n);
  // The horizontal mean is the length of the mean vector: 0.3 m east and 0.4 m north give 0.5 m.
  return {std::hypot(se / k, sn / k), std::abs(su / k), std::sqrt(sq / k)};
}

// The pointer refers into the catalogue's own vector, so it is valid while that catalogue lives
// unchanged. An unknown id gives nullptr.
const BaseStation* find_base(const BaseCatalogue& c, const std::string& id) {
  for (const BaseStation& b : c.bases) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

// Goes the way a user would: catalogue, choice of base, run, corrected channels. The raw and
// corrected tracks are then measured against the same known position.
TEST_F(RtkEndToEnd, ZeroBaselineLandsOnTheKnownPosition) {
  set_routes("");
  TempDir cache("vexo_rtk_cache");
  const RtkServices svc = services(cache.path());
  const RoverSession rover = rover_on_the_base();
  ASSERT_GT(rover.ds.time.size(), 100u);

  const auto catalogue = fetch_base_catalogue(svc, 35.132, 139.624);
  ASSERT_TRUE(catalogue) << catalogue.error();
  ASSERT_EQ(catalogue->bases.size(), 1u);  // the bad SITEID is skipped
  const BaseStation* chosen = find_base(*catalogue, "3040");
  ASSERT_NE(chosen, nullptr);
  // Two sources fail, yet the catalogue succeeds with what the third gave and lists the failures
  // in this order. These texts stay the same under Lang::En.
  EXPECT_EQ(catalogue->warnings, (std::vector<std::string>{"EUREF : SSC file not found",
                                                           "Centipede : caster injoignable"}));

  auto [tx, rx] = make_channel<RtkMessage>();
  // No nearby bases are passed, so there is nothing to fall back to and the result must come from
  // 3040 itself.
  const auto result = run_rtk_session(*chosen, {}, request_for(rover), tx, svc);
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result->absolute);
  EXPECT_EQ(result->base_id, "3040");
  EXPECT_EQ(result->valid_count, 120u);
  // front() is safe on an empty vector here because googletest evaluates the streamed message just
  // when the check fails.
  EXPECT_TRUE(result->notes.empty()) << result->notes.front();

  const auto channels =
      write_rtk_channels(rover.ds, *result, rover.epoch, "gps_lat", "gps_lng", "gps_alt");
  ASSERT_TRUE(channels) << channels.error();
  ASSERT_EQ(channels->size(), 5u);
  const TrackError raw = track_error(rover.ds.channels[0].values, rover.ds.channels[1].values,
                                     rover.ds.channels[2].values);
  const TrackError corrected =
      track_error((*channels)[0].values, (*channels)[1].values, (*channels)[2].values);
  // The limits apply to the mean position. The RMS values are printed and recorded for comparison
  // but have no threshold.
  EXPECT_LT(corrected.mean_horizontal, 0.3);
  EXPECT_LT(corrected.mean_vertical, 1.0);
  std::printf(
      "3040 zero baseline: horizontal RMS raw %.3f m, corrected %.3f m; corrected mean off by "
      "%.3f m horizontally, %.3f m vertically\n",
      raw.rms_horizontal, corrected.rms_horizontal, corrected.mean_horizontal,
      corrected.mean_vertical);
  RecordProperty("raw_horizontal_rms_m", std::to_string(raw.rms_horizontal));
  RecordProperty("corrected_horizontal_rms_m", std::to_string(corrected.rms_horizontal));

  // Every file of the day came from the server once and now lies in the cache.
  EXPECT_TRUE(fs::exists(cache / "30400920.05o.gz"));
  EXPECT_TRUE(fs::exists(cache / "BRDC00IGS_R_20050920000_01D_MN.rnx.gz"));
}

TEST_F(RtkEndToEnd, FaultPaths) {
  const RoverSession rover = rover_on_the_base();
  ASSERT_FALSE(rover.ds.time.empty());
  // From 20:56:00 UTC, 1000 s run to 21:12:40, so the window touches hours 20 and 21. The server
  // has hour 20 alone, which is where "1/2" in the expected progress line comes from.
  RtkRequest p433;  // around P433's 17 minutes of 2019-01-01 20:56 GPS
  p433.session_epoch = 1546376160;
  p433.t_first = 0;
  p433.t_last = 1000;
  BaseStation known;  // as the catalogue gives it: no coordinates, NGS has them
  known.id = "3040";
  known.has_archive = true;
  known.network = BaseNetwork::NoaaCors;
  known.distance_km = 24.6;
  // No file exists under this id, so its day answers 404 and the run has to move to the nearby
  // base.
  BaseStation empty_base = known;
  empty_base.id = "aaaa";
  empty_base.distance_km = 0.5;
  BaseStation p433_base = known;
  p433_base.id = "P433";
  p433_base.network = BaseNetwork::Euref;

  enum class Action { Catalogue, Run };
  using ms = std::chrono::milliseconds;
  // One row of the table. Fields left out keep their defaults: a successful run on the rover's
  // session. Designated initialisers must follow the declaration order, so a new field has to be
  // placed with that in mind.
  struct Case {
    const char* what;
    std::string routes;  // added to every case's
    Action action = Action::Run;
    BaseStation chosen;
    std::vector<BaseStation> nearby;
    bool rover_session = true;  // else P433's
    bool truncated_cache = false;
    std::string error;  // the run's or catalogue's text begins with it; empty: success
    // Notes are read from a successful result, so a row that sets error must leave this empty.
    std::string note;   // a note of the result begins with it
    std::string log;    // a progress line
    // Compared as a whole list for runs: leaving it empty states that no retry pause took place,
    // as with the 404 day or the oversized coordinate file.
    std::vector<ms> waits;
    std::vector<std::string> ids;  // the catalogue's bases
  };
  // Some expected values follow from the inputs: 24.6 km is shown as 25 km, a Retry-After of 5
  // gives 5000 ms, and the 503 without that header gives 2000 ms. The refused redirect pauses
  // three times before the error stands.
  const Case cases[] = {
      {.what = "404 day, nearby base",
       .chosen = empty_base,
       .nearby = {known},
       .note = "No data for the period on aaaa → 3040 (25 km).",
       .log = "Not enough data on this base — trying nearby bases…"},
      {.what = "EUREF listing missing, NRT hours",
       .routes = R"("/root_ftp/EUREF/nrt/001/20/": )"
                 R"([{"body": "P43300USA_R_20190012000_01H_30S_MO.crx.gz\n"}])",
       .chosen = p433_base,
       .rover_session = false,
       .error = "Broadcast ephemerides unavailable.",
       .log = "NRT hours retrieved: 1/2 — parsing…"},
      {.what = "429 and 503 retries",
       .routes = "\"" + kBrdcPath +
                 R"(": [{"status": 429, "retry_after": "5"}, {"status": 503}, {"file": true}])",
       .chosen = known,
       .waits = {ms(5000), ms(2000)}},
      {.what = "truncated cached gz refetched", .chosen = known, .truncated_cache = true},
      {.what = "truncated body retried",
       .routes = "\"" + kObsPath + R"(": [{"truncate": 1000}, {"file": true}])",
       .chosen = known,
       .waits = {ms(500)}},
      {.what = "coordinate file over its cap",
       .routes = "\"" + kCoordPath + R"(": [{"big": 20000000}])",
       .chosen = known,
       .note = "Official coordinates unavailable: network: "},  // not asked again
      {.what = "http redirect refused",
       .routes = "\"" + kBrdcPath + R"(": [{"redirect": "http://example.invalid/brdc.gz"}])",
       .chosen = known,
       .error = "network: ",
       .waits = {ms(500), ms(1000), ms(2000)}},
      {.what = "bad SITEID skipped", .action = Action::Catalogue, .ids = {"3040"}},
      {.what = "three failing sources",
       .routes = "\"" + kArcgisPath + R"(": [{"status": 404}])",
       .action = Action::Catalogue,
       .error = "No base catalogue reachable. EUREF : SSC file not found — NOAA CORS : service "
                "ArcGIS introuvable — Centipede : caster injoignable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_routes(c.routes);
    // Pauses and cached files must not carry over from the previous row; a file already in the
    // cache would hide the fault this row sets up.
    waits_.clear();
    TempDir cache("vexo_rtk_cache");
    if (c.truncated_cache) {
      const auto gz = gzip_bytes(vexo::testing::realdata_text("rinex/rtklib_30400920.05o"));
      // Plants the first 1000 bytes of the real archive under its cache name, so the run finds a
      // file that exists but cannot be fully unpacked.
      write_bytes(cache / "30400920.05o.gz", {gz.begin(), gz.begin() + 1000});
    }
    const RtkServices svc = services(cache.path());
    if (c.action == Action::Catalogue) {
      const auto catalogue = fetch_base_catalogue(svc, 35.132, 139.624);
      if (!c.error.empty()) {
        ASSERT_FALSE(catalogue);
        EXPECT_EQ(catalogue.error(), c.error);
        continue;
      }
      ASSERT_TRUE(catalogue) << catalogue.error();
      std::vector<std::string> ids;
      for (const BaseStation& b : catalogue->bases) ids.push_back(b.id);
      EXPECT_EQ(ids, c.ids);
      continue;
    }
    auto [tx, rx] = make_channel<RtkMessage>();
    const auto result =
        run_rtk_session(c.chosen, c.nearby, c.rover_session ? request_for(rover) : p433, tx, svc);
    std::vector<std::string> log;
    // The run has already returned on this thread, so its messages are waiting and the loop ends
    // at the first empty receive. Messages of other kinds are skipped.
    while (auto got = rx.try_receive().value) {
      if (const auto* p = std::get_if<RtkProgress>(&*got)) log.push_back(p->text);
    }
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error();
    } else {
      ASSERT_FALSE(result);
      // Just the beginning is compared, since network errors go on with details of the request.
      EXPECT_TRUE(result.error().starts_with(c.error)) << result.error();
    }
    if (!c.note.empty()) {
      bool found = false;
      for (const std::string& n : result->notes) found = found || n.starts_with(c.note);
      EXPECT_TRUE(found) << c.note;
    }
    if (!c.log.empty()) EXPECT_NE(std::find(log.begin(), log.end(), c.log), log.end()) << c.log;
    EXPECT_EQ(waits_, c.waits);
    if (c.truncated_cache) {
      const auto asked = served();
      // A single request shows that the damaged copy was replaced by one download. Earlier rows
      // asked for this path too, so the count relies on the /_reset made by set_routes.
      EXPECT_EQ(std::count(asked.begin(), asked.end(), kObsPath), 1);
      EXPECT_GT(fs::file_size(cache / "30400920.05o.gz"), 1000u);
    }
  }
}

}  // namespace
}  // namespace vexo::rtk
