/*
 * Checks how elevation requests are written, sent, retried and decoded, and how a stop cuts a
 * retry wait short. The fixture's service() points both services at one scenario of a local server
 * and swaps the sleep for a recorder, so the URL decides the reply and waits cost no time. Tests
 * then compare the result with waits() and queries(). Both describe the latest service() call, so
 * they must be read before the next one. Error texts depend on the current language, which
 * LanguageGuard sets for a test.
 */
#include "map_model/elevation_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "elevation_test_server.h"
#include "i18n/i18n.h"

namespace vexo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Entries pair up by index with kLons. They are texts because the URLs must carry them unchanged,
// trailing zeros included.
const std::vector<std::string> kLats = {"45.10000", "45.20000", "-12.50000"};
const std::vector<std::string> kLons = {"6.20000", "6.30000", "130.25000"};

// Restores the previous language on scope exit, which also covers a failed ASSERT returning early
// from the test.
class LanguageGuard {
 public:
  // before_ is initialised ahead of the body, so it holds the language from before the switch.
  explicit LanguageGuard(Lang lang) : before_(current_language()) { set_language(lang); }
  ~LanguageGuard() { set_language(before_); }

 private:
  Lang before_;
};

TEST(ElevationRequestUrl, JoinsTheTextsAsEachServiceReadsThem) {
  const ElevationService s = elevation_service("https://meteo.test", "https://topo.test");
  EXPECT_EQ(elevation_request_url(s, ElevationSource::OpenMeteo, kLats, kLons),
            "https://meteo.test/v1/elevation?latitude=45.10000,45.20000,-12.50000"
            "&longitude=6.20000,6.30000,130.25000");
  // This service takes whole points, latitude first, separated by an encoded "|" (%7C), instead of
  // one list per axis.
  EXPECT_EQ(elevation_request_url(s, ElevationSource::EuDem25m, kLats, kLons),
            "https://topo.test/v1/eudem25m?locations=45.10000,6.20000%7C45.20000,6.30000%7C"
            "-12.50000,130.25000&interpolation=bilinear");
  // Three latitudes for two longitudes: two pairs.
  const std::vector<std::string> two_lons = {"6.20000", "6.30000"};
  EXPECT_EQ(elevation_request_url(s, ElevationSource::Srtm30m, kLats, two_lons),
            "https://topo.test/v1/srtm30m?locations=45.10000,6.20000%7C45.20000,6.30000"
            "&interpolation=bilinear");
  const ElevationService defaults = elevation_service("", "");
  EXPECT_EQ(defaults.open_meteo_api_base, kOpenMeteoDefaultApiBase);
  EXPECT_EQ(defaults.opentopodata_api_base, kOpenTopoDataDefaultApiBase);
}

class ElevationServiceTest : public testing::ElevationServerSuite {};

struct FaultCase {
  const char* scenario;
  bool topo;
  // The expected English error text (a prefix when `prefix_only`), or none for heights.
  const char* error;
  bool prefix_only;
  // One entry per retry, so each row has one request more than it has waits.
  std::vector<int> wait_seconds;
  std::size_t requests;
  std::vector<bool> heights_present;  // when heights come back: which are not NaN
};

TEST_F(ElevationServiceTest, AnswersRetriesAndFaults) {
  const LanguageGuard english(Lang::En);
  // The rows keep every wait between 1 and 60 seconds: ra0 waits 1 and ra120 waits 60. Without a
  // usable delay the waits double from 1, and http503 gives up after 1, 2, 4, 8, 16, on its sixth
  // request. A null height becomes NaN for topo but fails the whole reply for the other source,
  // and two heights for three points are accepted.
  const std::vector<FaultCase> cases = {
      {"plane", false, nullptr, false, {}, 1, {true, true, true}},
      {"plane", true, nullptr, false, {}, 1, {true, true, true}},
      {"http404", false, "Elevation API: HTTP 404 (rate limit? try again later)", false, {}, 1, {}},
      {"http503",
       true,
       "Elevation API: HTTP 503 (rate limit? try again later)",
       false,
       {1, 2, 4, 8, 16},
       6,
       {}},
      {"ra0", false, nullptr, false, {1}, 2, {true, true, true}},
      {"ra120", true, nullptr, false, {60}, 2, {true, true, true}},
      {"raplus3", false, nullptr, false, {3}, 2, {true, true, true}},
      {"raminus3", false, nullptr, false, {1, 2}, 3, {true, true, true}},
      {"radate", true, nullptr, false, {1, 2}, 3, {true, true, true}},
      {"null", true, nullptr, false, {}, 1, {true, false, true}},
      {"absent", true, nullptr, false, {}, 1, {true, false, true}},
      {"null", false, "Unreadable response: invalid type: null, expected f64", true, {}, 1, {}},
      {"statusok", true, "Elevation API: ok", false, {}, 1, {}},
      {"statusnull", true, nullptr, false, {}, 1, {true, true, true}},
      {"nostatus", true, nullptr, false, {}, 1, {true, true, true}},
      {"short", false, nullptr, false, {}, 1, {true, true}},
      {"notjson", true, "Unreadable response: ", true, {}, 1, {}},
      {"notjson", false, "Unreadable response: ", true, {}, 1, {}},
      {"twice", false, "Unreadable response: duplicate field `elevation`", true, {}, 1, {}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + (c.topo ? " topo" : " meteo"));
    // Starts a new run and clears the recorded waits, so the counts below belong to this case
    // alone.
    const ElevationService s = service(c.scenario);
    const auto source = c.topo ? ElevationSource::Srtm30m : ElevationSource::OpenMeteo;
    const auto got =
        get_with_retry_after(s, elevation_request_url(s, source, kLats, kLons), c.topo);
    std::vector<milliseconds> expected_waits;
    for (const int w : c.wait_seconds) expected_waits.push_back(seconds(w));
    EXPECT_EQ(waits(), expected_waits);
    // queries() returns an empty list when the log cannot be fetched, which fails here because
    // each row expects at least one request.
    EXPECT_EQ(queries().size(), c.requests);
    if (c.error != nullptr) {
      ASSERT_FALSE(got.ok());
      if (c.prefix_only) {
        EXPECT_TRUE(got.error().starts_with(c.error)) << got.error();
        // The parser's detail must follow the prefix; the bare prefix is not enough.
        EXPECT_GT(got.error().size(), std::string(c.error).size());
      } else {
        EXPECT_EQ(got.error(), c.error);
      }
      continue;
    }
    ASSERT_TRUE(got.ok()) << got.error();
    // Must stop the test on a mismatch, since the loop indexes heights_present and the coordinate
    // arrays by the result's size.
    ASSERT_EQ(got->size(), c.heights_present.size());
    // The numbers behind kLats and kLons, in the same order. The first point gives 250 + 40 * 45.1
    // - 15 * 6.2 = 1961.
    const double lats[] = {45.1, 45.2, -12.5};
    const double lons[] = {6.2, 6.3, 130.25};
    for (std::size_t i = 0; i < got->size(); ++i) {
      if (c.heights_present[i]) {
        EXPECT_NEAR((*got)[i], testing::plane_height(lats[i], lons[i]), 1e-9) << i;
      } else {
        EXPECT_TRUE(std::isnan((*got)[i])) << i;
      }
    }
  }
}

TEST_F(ElevationServiceTest, FrenchTexts) {
  const LanguageGuard french(Lang::Fr);
  ElevationService s = service("http404");
  auto got = get_with_retry_after(
      s, elevation_request_url(s, ElevationSource::OpenMeteo, kLats, kLons), false);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "API élévation : HTTP 404 (limite de débit ? réessayez plus tard)");
  s = service("statusok");
  // The URL is built again from the new s, because the scenario is part of its base.
  got = get_with_retry_after(s, elevation_request_url(s, ElevationSource::EuDem25m, kLats, kLons),
                             true);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "API élévation : ok");
  s = service("notjson");
  got = get_with_retry_after(s, elevation_request_url(s, ElevationSource::OpenMeteo, kLats, kLons),
                             false);
  ASSERT_FALSE(got.ok());
  EXPECT_TRUE(got.error().starts_with("Réponse illisible : ")) << got.error();
}

TEST_F(ElevationServiceTest, NoServerIsANetworkFailureWithoutRetry) {
  const LanguageGuard english(Lang::En);
  testing::LocalHttpServer gone(VEXO_SOURCE_DIR "/tests/map_model/elevation_server.py");
  ASSERT_TRUE(gone.running());
  // Taken while the server runs, then the server is stopped so that nothing answers at this
  // address.
  const std::string base = gone.url("/plane/x");
  gone.stop();
  ElevationService s = elevation_service(base, base);
  int waits = 0;
  // Returning true reports a completed wait, so an unwanted retry would go ahead and show up in
  // the count.
  s.sleep = [&](milliseconds, std::stop_token) { return ++waits, true; };
  const auto got = get_with_retry_after(
      s, elevation_request_url(s, ElevationSource::OpenMeteo, kLats, kLons), false);
  ASSERT_FALSE(got.ok());
  EXPECT_TRUE(got.error().starts_with("Network: ")) << got.error();
  EXPECT_EQ(waits, 0);
}

TEST_F(ElevationServiceTest, AStopDuringARetryWaitEndsTheCall) {
  ElevationService s = service("http503");
  std::stop_source stop;
  int waits = 0;
  // Requests the stop from inside the first wait, then reports it through the token it was handed.
  // If the call did not pass its own token on, this would return true and http503 would be
  // retried.
  s.sleep = [&](milliseconds, std::stop_token token) {
    ++waits;
    stop.request_stop();
    return !token.stop_requested();
  };
  const auto got = get_with_retry_after(
      s, elevation_request_url(s, ElevationSource::Srtm30m, kLats, kLons), true, stop.get_token());
  EXPECT_FALSE(got.ok());
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(queries().size(), 1u);
}

TEST(ElevationWait, TheClockWakesOnTheStop) {
  const ElevationService s = elevation_service("", "");
  std::stop_source stop;
  // Declared after stop, so it is joined before the source it refers to is destroyed.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(milliseconds(20));
    stop.request_stop();
  });
  // A minute unless the stop wakes it.
  EXPECT_FALSE(elevation_wait(s, seconds(60), stop.get_token()));
  // A fresh source is needed: the first one stays stopped, while true here means the wait ran its
  // full length.
  std::stop_source idle;
  EXPECT_TRUE(elevation_wait(s, milliseconds(1), idle.get_token()));
}

}  // namespace
}  // namespace vexo
