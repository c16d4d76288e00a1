// The three catalogue answers read into stations, and the ranking that keeps the nearest.

#include "rtk/base_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/read_cancelled.h"
#include "i18n/i18n.h"
#include "rtk/base_downloads.h"
#include "rtk/geodesy.h"

namespace vexo::rtk {
namespace {

// Parsers and search write their messages, and some station texts, in the current language. Tests
// that check French switch partway through, and TearDown leaves French in place whatever they did.
class BaseCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { set_language(Lang::En); }
  void TearDown() override { set_language(Lang::Fr); }
};

// A position line as the EPN file writes it: DOMES number, a two-word site description,
// technique, site name, X Y Z, sigmas, solution number, data span.
std::string epn_position(const std::string& name, double x = 4027893.8, double y = 307045.7,
                         double z = 4919475.0, const std::string& last = "10:001:00000") {
  // to_string writes six decimals, a micrometre here, so coordinates survive the trip through
  // text. The default point lies about 6366 km from the Earth's centre and passes as a place on
  // the surface. The last field is the end of the data span, from which the station's epoch is
  // read.
  return "13101M004 Brussels Obs GNSS " + name + " " + std::to_string(x) + " " + std::to_string(y) +
         " " + std::to_string(z) + " 0.001 0.001 0.001 3 00:000:00000 " + last + "\n";
}

// The line carries no station name, so it belongs to whichever position line is pending before it.
// The three components are one string, which lets a case pass too few of them or one that is no
// number.
std::string epn_velocity(const std::string& v = "-0.0136 0.0170 0.0097") {
  return "13101M004 " + v + " 0.0001 0.0001 0.0001\n";
}

// A point on the ellipsoid, so that the EPN file holds stations where the test wants them.
std::string epn_station_at(const std::string& name, double lat_deg, double lon_deg) {
  const double phi = lat_deg * std::numbers::pi / 180;
  const double lambda = lon_deg * std::numbers::pi / 180;
  // The prime vertical radius, the distance along the normal from the surface to the Earth's axis.
  // At latitude 45° it is about 6388.8 km, against 6378.137 km at the equator.
  const double n = kWgs84A / std::sqrt(1 - kWgs84E2 * std::sin(phi) * std::sin(phi));
  // Height is zero. The factor 1 - e² on z is what makes this an ellipsoid; without it the
  // latitude read back would be off by up to about 0.2°.
  return epn_position(name, n * std::cos(phi) * std::cos(lambda),
                      n * std::cos(phi) * std::sin(lambda), n * (1 - kWgs84E2) * std::sin(phi)) +
         epn_velocity();
}

// For tests where the set of stations matters and their order does not.
std::vector<std::string> sorted_ids(const std::vector<BaseStation>& stations) {
  std::vector<std::string> ids;
  for (const BaseStation& b : stations) ids.push_back(b.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST_F(BaseCatalogueTest, EpnLinesPairIntoStations) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> ids;  // empty: the file is unreadable
  };
  // A position line makes a station pending and the next velocity line completes it. The cases
  // show what comes between: a newer position replaces the pending one, a blank or bad line drops
  // it, but a line with a three-byte name leaves it waiting. The point at 1000, 2000, 3000 is
  // under 4 km from the Earth's centre, far from any surface.
  const Case cases[] = {
      {"a pair, CRLF and a header",
       "DOMES NB. SITE NAME TECH. ID. X/Vx Y/Vy Z/Vz\r\n" + epn_position("BRUX00BEL") +
           epn_velocity(),
       {"BRUX00BEL"}},
      {"a second position line replaces the pending one",
       epn_position("AAAA") + epn_position("BBBB") + epn_velocity(),
       {"BBBB"}},
      {"a velocity of 1 m/yr drops the station",
       epn_position("AAAA") + epn_velocity("0.01 1.0 0.01"),
       {}},
      {"a non-numeric velocity drops the station",
       epn_position("AAAA") + epn_velocity("0.01 x 0.01"),
       {}},
      {"a short velocity line drops the station",
       epn_position("AAAA") + "13101M004 0.01 0.02\n",
       {}},
      {"a blank line drops the station", epn_position("AAAA") + "\n" + epn_velocity(), {}},
      {"a 3-byte name is ignored and the earlier station completes",
       epn_position("AAAA") + epn_position("BRU") + epn_velocity(),
       {"AAAA"}},
      {"a station pending at the end is lost",
       epn_position("AAAA") + epn_velocity() + epn_position("BBBB"),
       {"AAAA"}},
      {"a velocity line without a pending station is ignored",
       epn_velocity() + epn_position("AAAA") + epn_velocity(),
       {"AAAA"}},
      {"coordinates off the Earth's surface are no position",
       epn_position("AAAA", 1000, 2000, 3000) + epn_velocity(),
       {}},
      {"a lower-case name is kept as written", epn_position("brux") + epn_velocity(), {"brux"}},
      // Names later go into archive matches: other shapes are dropped with their own
      // velocity, so the next station still pairs with its own line.
      {"names of other shapes are not stored",
       epn_position("BR/X") + epn_velocity() + epn_position("ABCDEFGHIJ") + epn_velocity() +
           epn_position("CCCC") + epn_velocity(),
       {"CCCC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto stations = parse_epn_ssc(c.text);
    // Finding no station is an error and not an empty list, so an empty ids can stand for failure.
    if (c.ids.empty()) {
      ASSERT_FALSE(stations);
      EXPECT_EQ(stations.error(), "Unreadable EPN SSC.");
    } else {
      ASSERT_TRUE(stations) << stations.error();
      EXPECT_EQ(sorted_ids(*stations), c.ids);
    }
  }
  set_language(Lang::Fr);
  // An empty text fails the same way as one without a usable pair.
  EXPECT_EQ(parse_epn_ssc("").error(), "SSC EPN illisible.");
}

TEST_F(BaseCatalogueTest, EpnStationHoldsItsCoordinatesAndEpoch) {
  const auto one = parse_epn_ssc(epn_position("BRUX00BEL", 4027893.8, 307045.7, 4919475.0) +
                                 epn_velocity("-0.0136 0.0170 0.0097"));
  ASSERT_TRUE(one) << one.error();
  ASSERT_EQ(one->size(), 1u);
  const BaseStation& b = one->front();
  ASSERT_TRUE(b.coords);
  // DOUBLE_EQ allows only a few units in the last place, so the numbers must be kept as read, with
  // no rounding or change of unit.
  EXPECT_DOUBLE_EQ(b.coords->x, 4027893.8);
  EXPECT_DOUBLE_EQ(b.coords->y, 307045.7);
  EXPECT_DOUBLE_EQ(b.coords->z, 4919475.0);
  EXPECT_DOUBLE_EQ(b.coords->vx, -0.0136);
  EXPECT_DOUBLE_EQ(b.coords->vy, 0.0170);
  EXPECT_DOUBLE_EQ(b.coords->vz, 0.0097);
  EXPECT_EQ(b.info, "30 s");
  EXPECT_TRUE(b.has_archive);
  EXPECT_EQ(b.network, BaseNetwork::Euref);

  // Latitude and longitude come from the coordinates, on the WGS84 ellipsoid.
  for (const auto& [lat, lon] : {std::pair{50.798, 4.359}, std::pair{-33.45, -70.66}}) {
    // One point is north and east, the other south and west, so a lost sign in either angle fails.
    const auto placed = parse_epn_ssc(epn_station_at("SITE", lat, lon));
    ASSERT_TRUE(placed);
    // 1e-7 degrees is about a centimetre on the ground, far coarser than the micrometre the text
    // keeps.
    EXPECT_NEAR(placed->front().lat, lat, 1e-7);
    EXPECT_NEAR(placed->front().lon, lon, 1e-7);
  }

  // The same name twice gives one station holding the later coordinates, not two entries.
  const auto twice = parse_epn_ssc(epn_position("AAAA", 4027893.8) + epn_velocity() +
                                   epn_position("AAAA", 4027999.0) + epn_velocity());
  ASSERT_TRUE(twice);
  ASSERT_EQ(twice->size(), 1u);
  EXPECT_DOUBLE_EQ(twice->front().coords->x, 4027999.0);

  // The epoch is the year plus the day of the year less one, over 365.25. So 97:123 gives 1997 +
  // 122/365.25, about 1997.33, and day 001 adds nothing. A span without a readable year and day
  // falls back on 2010.0 and the station is kept.
  const struct {
    const char* last;
    double epoch;
  } epochs[] = {{"97:123:00000", 1997 + 122 / 365.25},
                {"03:001:00000", 2003.0},
                {"00000", 2010.0},
                {"ab:001:00000", 2010.0},
                {"97", 2010.0}};
  for (const auto& e : epochs) {
    SCOPED_TRACE(e.last);
    const auto s = parse_epn_ssc(epn_position("AAAA", 4027893.8, 307045.7, 4919475.0, e.last) +
                                 epn_velocity());
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->front().coords->epoch, e.epoch);
  }
}

TEST_F(BaseCatalogueTest, NoaaPageKeepsOperatingWellNamedSites) {
  const auto page = parse_noaa_cors_page(R"({"features":[
    {"attributes":{"SITEID":"P123","LAT":40.5,"LON":-105,"STATUS":"Operational"}},
    {"attributes":{"SITEID":"abcd","LAT":1.0,"LON":2.0,"STATUS":"Decommissioned"}},
    {"attributes":{"SITEID":"abce","LAT":1.0,"LON":2.0,"STATUS":"DECOMMISSIONED 2019"}},
    {"attributes":{"SITEID":"zzz1","LAT":3.5,"LON":4.5}},
    {"attributes":{"SITEID":"nul1","LAT":3.5,"LON":4.5,"STATUS":null}},
    {"attributes":{"SITEID":5,"LAT":1.0,"LON":2.0}},
    {"attributes":{"SITEID":"abcf","LAT":"1.0","LON":2.0}},
    {"attributes":{"SITEID":"../x","LAT":1.0,"LON":2.0}},
    {"attributes":{"SITEID":"abcde","LAT":1.0,"LON":2.0}},
    {"attributes":{"SITEID":"ab%2","LAT":1.0,"LON":2.0}},
    {"attributes":"none"}, 7,
    {"attributes":{"SITEID":"dup1","LAT":1.0,"LON":2.0},
     "attributes":{"SITEID":"dup2","LAT":1.0,"LON":2.0}}
  ],"exceededTransferLimit":true})");
  ASSERT_TRUE(page) << page.error();
  // Counts elements, not stations: the refused sites, the string and the bare 7 are included.
  // Paging moves its offset by this number, so counting only the four kept stations would ask for
  // the same elements again.
  EXPECT_EQ(page->feature_count, 13u);
  EXPECT_TRUE(page->exceeded_transfer_limit);
  ASSERT_EQ(page->stations.size(), 4u);
  const BaseStation& first = page->stations[0];
  // The page has P123; the identifier is stored in lower case.
  EXPECT_EQ(first.id, "p123");
  EXPECT_EQ(first.info, "Operational");
  EXPECT_DOUBLE_EQ(first.lat, 40.5);
  EXPECT_DOUBLE_EQ(first.lon, -105.0);
  EXPECT_TRUE(first.has_archive);
  EXPECT_EQ(first.network, BaseNetwork::NoaaCors);
  // This source gives only latitude and longitude, so there are no geocentric coordinates to
  // store.
  EXPECT_FALSE(first.coords);
  EXPECT_EQ(page->stations[1].id, "zzz1");
  // A missing or null status does not exclude a site. It only leaves the info text empty.
  EXPECT_EQ(page->stations[1].info, "");
  EXPECT_EQ(page->stations[2].id, "nul1");
  // When an object repeats a key, the last value counts.
  EXPECT_EQ(page->stations[3].id, "dup2");
}

TEST_F(BaseCatalogueTest, NoaaPageShapes) {
  // Valid JSON of an unexpected shape is an empty page and not an error. The limit flag must be a
  // real boolean, so the string "true" reads as false, and of two features lists the second
  // counts, hence one element and not two or three.
  const struct {
    const char* body;
    std::size_t features;
    bool more;
  } cases[] = {{R"({"features":[],"exceededTransferLimit":true})", 0, true},
               {R"({"features":{},"exceededTransferLimit":"true"})", 0, false},
               {R"([1,2,3])", 0, false},
               {R"({"exceededTransferLimit":true,"exceededTransferLimit":false})", 0, false},
               {R"({"features":[{}, {}],"features":[{}]})", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto page = parse_noaa_cors_page(c.body);
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->feature_count, c.features);
    EXPECT_EQ(page->exceeded_transfer_limit, c.more);
    EXPECT_TRUE(page->stations.empty());
  }
  // Text that is not JSON from end to end fails as a whole: an empty body, a list cut short,
  // something after the closing brace, a trailing comma.
  for (const char* bad : {"", "{\"features\":[}", "{} x", "{\"features\":[1,]}"}) {
    SCOPED_TRACE(bad);
    const auto page = parse_noaa_cors_page(bad);
    ASSERT_FALSE(page);
    EXPECT_TRUE(page.error().starts_with("JSON ArcGIS : ")) << page.error();
    // The message carries the position of the fault, which helps when a server sends a damaged
    // page.
    EXPECT_NE(page.error().find(" at line "), std::string::npos) << page.error();
  }
}

TEST_F(BaseCatalogueTest, NtripRecordsNeedElevenFieldsAndAPosition) {
  // Latitude and longitude are the tenth and eleventh fields. TEN stops at the tenth; ZERO has
  // both at 0, which counts as no position, while EQ is kept because only its latitude is 0. A
  // coordinate with a leading blank is refused like one made of letters.
  const std::string table =
      "SOURCETABLE 200 OK\r\n"
      "CAS;caster.centipede.fr;2101;Centipede;INRAE;0;FRA;46.0;2.0;0.0.0.0;0;none\r\n"
      "STR;CT;Lyon;RTCM3;1004;2;GPS;NONE;FRA;45.75;4.85;0;0;x\r\n"
      "STR;TEN;Ten;RTCM3;1004;2;GPS;NONE;FRA;45.0\r\n"
      "STR;ZERO;Zero;RTCM3;1004;2;GPS;NONE;FRA;0;0;0\r\n"
      "STR;EQ;Equator;RTCM3;1004;2;GPS;NONE;FRA;0;12.5;0\r\n"
      "STR;TXT;Text;RTCM3;1004;2;GPS;NONE;FRA;north;4.85;0\r\n"
      "STR;SP;Spaced;RTCM3;1004;2;GPS;NONE;FRA; 45.0;4.85;0\r\n"
      "STR\r\n"
      "ENDSOURCETABLE\r\n";
  const auto stations = parse_ntrip_sourcetable(table);
  ASSERT_TRUE(stations) << stations.error();
  ASSERT_EQ(stations->size(), 2u);
  const BaseStation& ct = stations->at(0);
  EXPECT_EQ(ct.id, "CT");
  EXPECT_DOUBLE_EQ(ct.lat, 45.75);
  EXPECT_DOUBLE_EQ(ct.lon, 4.85);
  // The info text is chosen while parsing, in the language of that moment. The French check below
  // therefore parses the table again.
  EXPECT_EQ(ct.info, "real-time (NTRIP) only");
  EXPECT_FALSE(ct.has_archive);
  EXPECT_EQ(ct.network, BaseNetwork::Centipede);
  EXPECT_EQ(stations->at(1).id, "EQ");

  set_language(Lang::Fr);
  EXPECT_EQ(parse_ntrip_sourcetable(table)->front().info, "temps réel (NTRIP) seulement");
  // A well-formed table with no usable record is an error, as with the EPN file.
  EXPECT_EQ(parse_ntrip_sourcetable("SOURCETABLE 200 OK\r\nENDSOURCETABLE\r\n").error(),
            "sourcetable vide.");
}

// Sets just what these ranking checks use: the position, and the archive flag that decides which
// of the two quotas a station falls under.
BaseStation ranked_station(const std::string& id, double lat, double lon, bool has_archive) {
  BaseStation b;
  b.id = id;
  b.lat = lat;
  b.lon = lon;
  b.has_archive = has_archive;
  return b;
}

TEST_F(BaseCatalogueTest, RankingKeepsTheNearestOfEachKind) {
  // 20 archive stations and 10 real-time ones all nearer than a far archive site, listed in
  // reverse distance so that the sort shows.
  std::vector<BaseStation> all;
  // E stations lie at odd hundredths of a degree north of the search point and C stations at even
  // ones, so the two kinds alternate by distance: C0 at 0, E0 at 0.01, C1 at 0.02, E1 at 0.03.
  for (int k = 19; k >= 0; --k)
    all.push_back(ranked_station("E" + std::to_string(k), 45.0 + 0.01 * (2 * k + 1), 5.0, true));
  all.push_back(ranked_station("FAR", -30.0, 150.0, true));
  for (int k = 9; k >= 0; --k)
    all.push_back(ranked_station("C" + std::to_string(k), 45.0 + 0.02 * k, 5.0, false));
  const auto kept = rank_base_stations(all, 45.0, 5.0);

  std::vector<std::string> ids;
  for (const BaseStation& b : kept) ids.push_back(b.id);
  // Twelve archive stations and five real-time ones remain. C5 at 0.10° is nearer than E5 at 0.11°
  // but is the sixth of its kind, so it goes while E5 stays.
  const std::vector<std::string> expected = {"C0", "E0", "C1", "E1", "C2", "E2", "C3",  "E3", "C4",
                                             "E4", "E5", "E6", "E7", "E8", "E9", "E10", "E11"};
  EXPECT_EQ(ids, expected);
  // The haversine form with a radius of 6371 km: 12742 is twice the radius and 0.005° half of E0's
  // 0.01°. That makes about 1.112 km.
  EXPECT_NEAR(kept[1].distance_km, 12742.0 * std::asin(std::sin(0.005 * std::numbers::pi / 180)),
              1e-9);
  for (std::size_t k = 1; k < kept.size(); ++k)
    EXPECT_LE(kept[k - 1].distance_km, kept[k].distance_km);

  // Equal distances keep the listing order; the antipode has a distance, not NaN.
  const auto ties =
      rank_base_stations({ranked_station("B", 0, 1, true), ranked_station("A", 0, -1, true),
                          ranked_station("X", 0, 180, false)},
                         0, 0);
  // B and A are both one degree from the origin, about 111.19 km, so only a stable order keeps B
  // first. X is half the circumference away, about 20015 km.
  ASSERT_EQ(ties.size(), 3u);
  EXPECT_EQ(ties[0].id, "B");
  EXPECT_EQ(ties[1].id, "A");
  EXPECT_NEAR(ties[0].distance_km, 6371.0 * std::numbers::pi / 180, 1e-6);
  EXPECT_NEAR(ties[2].distance_km, 6371.0 * std::numbers::pi, 1e-6);
}

// [SECTION] The whole search against a fake server: URL → status and body, 404 elsewhere.

struct CatalogueServer {
  // Looked up by the whole URL, so a search that builds an address differently by one character
  // gets a 404.
  std::map<std::string, std::pair<long, std::string>> replies;
  // In the order they were made, which lets a test check the order of the sources and the settings
  // of each request.
  std::vector<HttpRequest> requests;
};

constexpr const char* kCatalogueEpnUrl = "https://epn.test/pub/station/coord/EPN/EPN_A_IGS14.SSC";
constexpr const char* kCatalogueCasterUrl = "http://caster.test:2101/";

// Must match the search's own URL exactly, query order and percent-encoding included, or the
// canned page is not found.
std::string noaa_page_url(std::size_t offset) {
  return "https://arcgis.test/C8EMgrsFcRFL6LrL/arcgis/rest/services/NOAA_CORS_Network_Test/"
         "FeatureServer/0/query?where=1%3D1&outFields=SITEID,LAT,LON,STATUS&"
         "returnGeometry=false&resultOffset=" +
         std::to_string(offset) + "&f=json";
}

RtkServices catalogue_services(const std::shared_ptr<CatalogueServer>& server,
                               std::stop_token stop = {}) {
  RtkServices s;
  // These are roots only. The search adds the paths, which the constants above spell out in full.
  s.addresses.epn_station_file = "https://epn.test";
  s.addresses.noaa_cors_sites = "https://arcgis.test";
  s.addresses.ntrip_caster = "http://caster.test:2101";
  // The lambda shares ownership of the server, so the services may outlive the test's own pointer.
  // The request is recorded before the lookup, so one that ends in a 404 is in the log too. A 404
  // is a successful exchange here, and judging the status is left to the search.
  s.http = [server](const HttpRequest& request, std::stop_token) -> Result<HttpReply> {
    server->requests.push_back(request);
    HttpReply reply;
    reply.status = 404;
    if (const auto it = server->replies.find(request.url); it != server->replies.end()) {
      reply.status = it->second.first;
      reply.body.assign(it->second.second.begin(), it->second.second.end());
    }
    return reply;
  };
  // Pauses return at once and the clock stands still, so no test waits or depends on the time of
  // day.
  s.sleep = [](std::chrono::milliseconds, std::stop_token) {};
  s.now = [] { return 0.0; };
  s.stop = stop;
  return s;
}

// `empty` elements that are no site (they still move the offset), then the named sites.
std::string noaa_page(std::size_t empty, const std::vector<std::string>& sites, bool more) {
  std::string body = "{\"features\":[";
  for (std::size_t k = 0; k < empty; ++k) body += "{},";
  for (const std::string& id : sites)
    body += R"({"attributes":{"SITEID":")" + id + R"(","LAT":-30.0,"LON":150.0}},)";
  // The parser refuses a trailing comma, so the last one is removed. With no elements the text
  // ends in a bracket and stays as it is.
  if (body.back() == ',') body.pop_back();
  return body + "],\"exceededTransferLimit\":" + (more ? "true" : "false") + "}";
}

// Twelve fields, one more than a record needs, with latitude and longitude as the tenth and
// eleventh.
std::string ntrip_record(const std::string& mount, double lat, double lon) {
  return "STR;" + mount + ";x;RTCM3;1004;2;GPS;NONE;FRA;" + std::to_string(lat) + ";" +
         std::to_string(lon) + ";0\r\n";
}

TEST_F(BaseCatalogueTest, SearchRanksTheThreeSourcesTogether) {
  auto server = std::make_shared<CatalogueServer>();
  std::string ssc;
  // Numbering from 100 gives four-character names such as E100. Shorter ones like E0 would be
  // ignored as EPN names.
  for (int k = 0; k < 20; ++k)
    ssc += epn_station_at("E" + std::to_string(100 + k), 45.0 + 0.01 * (2 * k + 1), 5.0);
  std::string table = "SOURCETABLE 200 OK\r\n";
  for (int k = 9; k >= 0; --k) table += ntrip_record("C" + std::to_string(k), 45.0 + 0.02 * k, 5.0);
  server->replies[kCatalogueEpnUrl] = {200, ssc};
  // Two empty elements and one site make three, so the next page is asked for at offset 3.
  server->replies[noaa_page_url(0)] = {200, noaa_page(2, {"far1"}, true)};
  server->replies[noaa_page_url(3)] = {200, noaa_page(0, {"far2"}, false)};
  server->replies[kCatalogueCasterUrl] = {200, table};

  const auto found = fetch_base_catalogue(catalogue_services(server), 45.0, 5.0);
  ASSERT_TRUE(found) << found.error();
  EXPECT_TRUE(found->warnings.empty());
  std::vector<std::string> euref;
  std::vector<std::string> caster;
  // Whatever is not from the EPN file lands in the second list, so a NOAA site that got through
  // the ranking would break the comparison with C0 to C4.
  for (const BaseStation& b : found->bases)
    (b.network == BaseNetwork::Euref ? euref : caster).push_back(b.id);
  std::vector<std::string> nearest_epn;
  for (int k = 0; k < 12; ++k) nearest_epn.push_back("E" + std::to_string(100 + k));
  EXPECT_EQ(euref, nearest_epn);
  EXPECT_EQ(caster, (std::vector<std::string>{"C0", "C1", "C2", "C3", "C4"}));
  // Twelve archive stations and five real-time ones. The quota is shared by both archive networks,
  // so far1 and far2 were fetched but lose to the nearer EPN stations.
  EXPECT_EQ(found->bases.size(), 17u);
  for (std::size_t k = 1; k < found->bases.size(); ++k)
    EXPECT_LE(found->bases[k - 1].distance_km, found->bases[k].distance_km);

  // The sources in order, the caster alone over plain http.
  std::vector<std::string> urls;
  for (const HttpRequest& r : server->requests) {
    urls.push_back(r.url);
    // Checked for every request: plain http is granted to the caster and to no other source, and
    // only the station file gets the larger body limit.
    EXPECT_EQ(r.allow_plain_http, r.url == kCatalogueCasterUrl) << r.url;
    EXPECT_EQ(r.max_body_bytes, r.url == kCatalogueEpnUrl ? kListingBodyCap : kSmallBodyCap);
  }
  EXPECT_EQ(urls, (std::vector<std::string>{kCatalogueEpnUrl, noaa_page_url(0), noaa_page_url(3),
                                            kCatalogueCasterUrl}));
}

// The resultOffset of each NOAA page asked for, in order.
std::vector<std::size_t> noaa_offsets(const std::vector<HttpRequest>& requests) {
  // Requests to the other sources have no such parameter and are passed over.
  std::vector<std::size_t> offsets;
  for (const HttpRequest& r : requests) {
    const std::size_t at = r.url.find("resultOffset=");
    // 13 is the length of "resultOffset=". stoul stops at the ampersand that follows the digits.
    if (at != std::string::npos) offsets.push_back(std::stoul(r.url.substr(at + 13)));
  }
  return offsets;
}

TEST_F(BaseCatalogueTest, NoaaPagingStopsAndFailsAsAWhole) {
  struct Page {
    std::size_t offset;
    long status;
    std::string body;
  };
  struct Case {
    const char* what;
    std::vector<Page> pages;
    std::vector<std::size_t> requested;
    std::size_t sites;
    std::string warning;  // empty: none
  };
  // In the first case each page holds 9999 empty elements and one site, so offsets go 0, 10000,
  // 20000. The next would be 30000, which is not requested although the page says there is more.
  // An empty page also stops the paging whatever its flag says, since the offset could not
  // advance. The cut-off JSON is 13 bytes long, hence column 13 in the message.
  const Case cases[] = {
      {"an offset of 20000 still pages, past it stops",
       {{0, 200, noaa_page(9999, {"aaa1"}, true)},
        {10000, 200, noaa_page(9999, {"aaa2"}, true)},
        {20000, 200, noaa_page(9999, {"aaa3"}, true)}},
       {0, 10000, 20000},
       3,
       ""},
      {"an empty page stops",
       {{0, 200, noaa_page(0, {"aaa1"}, true)}, {1, 200, noaa_page(0, {}, true)}},
       {0, 1},
       1,
       ""},
      {"a failure on the third page drops every site",
       {{0, 200, noaa_page(0, {"aaa1"}, true)},
        {1, 200, noaa_page(0, {"aaa2"}, true)},
        {2, 200, "{\"features\":["}},
       {0, 1, 2},
       0,
       "NOAA CORS : JSON ArcGIS : EOF while parsing a list at line 1 column 13"},
      {"no site at all",
       {{0, 200, noaa_page(3, {"bad/"}, false)}},
       {0},
       0,
       "NOAA CORS : catalogue vide."},
      {"no service", {}, {0}, 0, "NOAA CORS : service ArcGIS introuvable"},
      {"an HTTP error", {{0, 400, ""}}, {0}, 0, "NOAA CORS : HTTP 400 — " + noaa_page_url(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto server = std::make_shared<CatalogueServer>();
    // The caster answers in each case, so the search succeeds and a NOAA failure shows as a
    // warning instead of ending the call.
    server->replies[kCatalogueCasterUrl] = {200, ntrip_record("C0", 45.0, 5.0)};
    for (const Page& p : c.pages) server->replies[noaa_page_url(p.offset)] = {p.status, p.body};
    const auto found = fetch_base_catalogue(catalogue_services(server), 45.0, 5.0);
    ASSERT_TRUE(found) << found.error();
    // Compares the full sequence, so one page too many or a repeated offset fails.
    EXPECT_EQ(noaa_offsets(server->requests), c.requested);
    const auto sites = std::count_if(found->bases.begin(), found->bases.end(), [](const auto& b) {
      return b.network == BaseNetwork::NoaaCors;
    });
    // At most three sites are expected, well under the quota of twelve, so none is lost to the
    // ranking and a zero means that the source itself gave nothing.
    EXPECT_EQ(static_cast<std::size_t>(sites), c.sites);
    // No reply is registered for the station file, so its 404 puts this warning first in every
    // case. Warnings follow the order in which the sources are asked.
    std::vector<std::string> warnings = {"EUREF : SSC file not found"};
    if (!c.warning.empty()) warnings.push_back(c.warning);
    EXPECT_EQ(found->warnings, warnings);
  }
}

TEST_F(BaseCatalogueTest, SearchFailsOnlyWhenNoSourceGivesAStation) {
  auto server = std::make_shared<CatalogueServer>();
  // Nothing is registered, so the three sources all get a 404 and their reasons are joined into
  // one error.
  const auto none = fetch_base_catalogue(catalogue_services(server), 45.0, 5.0);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(),
            "No base catalogue reachable. EUREF : SSC file not found — NOAA CORS : service "
            "ArcGIS introuvable — Centipede : caster injoignable");

  // Now each source answers with status 200 but holds no station. That counts as a failure of the
  // source just like a missing page, each with its own reason.
  server->replies[kCatalogueEpnUrl] = {200, "no station here\n"};
  server->replies[noaa_page_url(0)] = {200, noaa_page(0, {}, false)};
  server->replies[kCatalogueCasterUrl] = {200, "SOURCETABLE 200 OK\r\nENDSOURCETABLE\r\n"};
  set_language(Lang::Fr);
  const auto empty = fetch_base_catalogue(catalogue_services(server), 45.0, 5.0);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(),
            "Aucun catalogue de bases accessible. EUREF : SSC EPN illisible. — NOAA CORS : "
            "catalogue vide. — Centipede : sourcetable vide.");

  // A stopped search asks nothing more of the network.
  std::stop_source stop;
  stop.request_stop();
  // Drops the requests of the two searches above, so that an empty log speaks for the stopped one
  // alone.
  server->requests.clear();
  const auto stopped = fetch_base_catalogue(catalogue_services(server, stop.get_token()), 45, 5);
  ASSERT_FALSE(stopped);
  // A stop has its own error, which callers can tell from a search that found nothing. With the
  // same replies and no stop, this call would give the catalogue error above.
  EXPECT_TRUE(is_read_cancelled(stopped.error()));
  EXPECT_TRUE(server->requests.empty());
}

}  // namespace
}  // namespace vexo::rtk
