// The download of a driver's session: which requests go out for which options and in what
// order, what is kept in the cache when one answer fails, and the worker's messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "f1/openf1_session.h"
#include "f1/openf1_test_server.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

using std::chrono::milliseconds;

// The key 9998 is repeated as plain text in per_driver, in cache_file and in the expected
// "OpenF1:9998:" sources, so a change here must be made in those places too.
Session download_race() {
  return Session{.session_key = 9998,
                 .session_name = "Race",
                 .session_type = "Race",
                 .circuit_short_name = "Shanghai",
                 .country_name = "China",
                 .date_start = "2025-03-23T07:00:00+00:00",
                 .year = 2025};
}

// The number goes into the request's query and the data set's source, while the acronym shows up
// in the worker's error texts ("Car NOB").
Driver download_driver(std::int64_t number, const char* acronym) {
  return Driver{.driver_number = number, .name_acronym = acronym};
}

// The match is on the exact name, and a data set without channels gives false.
bool download_has_channel(const Dataset& ds, const std::string& name) {
  return std::any_of(ds.channels.begin(), ds.channels.end(),
                     [&](const Channel& c) { return c.name == name; });
}

// Points the service at the test server and a temporary cache, and replaces its sleep so that
// pauses are counted instead of waited for. Google Test builds a new fixture for each test, so the
// pause count, the stop source and the cache directory object start afresh.
class OpenF1DownloadTest : public testing::OpenF1ServerSuite {
 protected:
  // The base set-up runs first, before server_ is asked for its address.
  void SetUp() override {
    OpenF1ServerSuite::SetUp();
    service_.api_base = server_->api_base();
    service_.cache_dir = cache_.path() / "f1cache";
    // Stands in for the wait between requests: true lets the download go on, false reports that
    // the wait was cut short by a stop. It captures this, so copies of service_ still count in
    // this fixture and must not outlive it.
    service_.sleep = [this](milliseconds, std::stop_token) {
      ++pauses_;
      // The count is raised before the comparison, so pauses are numbered from 1. With
      // stop_at_pause_ at 2, the first pause returns true and the second requests the stop; the
      // default of -1 never matches.
      if (pauses_ == stop_at_pause_) {
        stop_.request_stop();
        return false;
      }
      return true;
    };
  }

  // Gives the request as the server logs it, path and query without the host: per_driver("laps",
  // 44) is "/v1/laps?session_key=9998&driver_number=44". The logs are compared as text, so the
  // order of the two parameters matters.
  static std::string per_driver(const char* endpoint, std::int64_t driver) {
    return std::string("/v1/") + endpoint +
           "?session_key=9998&driver_number=" + std::to_string(driver);
  }
  // The cache file of a per-driver answer, whatever the base (the name leaves it out).
  std::filesystem::path cache_file(const char* endpoint, std::int64_t driver) const {
    // The base is read at the time of the call, so the address starts with the same base that is
    // passed beside it, even after a test has switched to a fault base.
    const std::string address = service_.api_base + "/" + endpoint +
                                "?session_key=9998&driver_number=" + std::to_string(driver);
    return *service_.cache_dir / openf1_cache_file_name(service_.api_base, address);
  }

  const TempDir cache_{"vexo_openf1_download"};
  // The tests compare whole error texts, which depend on the language in force, so English is
  // fixed here.
  ScopedLang lang_{Lang::En};
  OpenF1Service service_;
  int pauses_ = 0;
  int stop_at_pause_ = -1;  // the pause at which a stop is requested
  // Only the replaced sleep requests a stop, and a download notices it through the token only if
  // the test passes stop_.get_token().
  std::stop_source stop_;
};

TEST_F(OpenF1DownloadTest, TheOptionsChooseTheRequestsMadeInOrder) {
  struct Case {
    bool location;
    bool laps;
    std::vector<const char*> endpoints;
  };
  // The car data comes first whatever the options say, and the location comes before the laps when
  // both are wanted.
  const Case cases[] = {
      {false, false, {"car_data"}},
      {true, false, {"car_data", "location"}},
      {false, true, {"car_data", "laps"}},
      {true, true, {"car_data", "location", "laps"}},
  };
  for (const auto& c : cases) {
    // A cache of its own for each case, so that no answer comes from an earlier one.
    service_.cache_dir = cache_.path() / (std::to_string(c.location) + std::to_string(c.laps));
    const std::int64_t driver = 16;
    // Without the reset the log would still hold the requests of the earlier cases.
    server_->reset();
    std::vector<std::string> expected;
    for (const char* e : c.endpoints) expected.push_back(per_driver(e, driver));
    const auto load = load_openf1_session(service_, download_race(), download_driver(driver, "X"),
                                          c.location, c.laps);
    // Compared before the load itself is asserted, so that a wrong request is reported even when
    // it made the load fail.
    EXPECT_EQ(server_->log(), expected) << c.location << c.laps;
    ASSERT_TRUE(load.ok()) << load.error();
    EXPECT_EQ(load->dataset.source, "OpenF1:9998:" + std::to_string(driver));
    // Each optional part must leave its trace exactly when it was asked for: the position channel
    // for the location, a non-empty lap list for the laps.
    EXPECT_EQ(download_has_channel(load->dataset, "pos_x"), c.location);
    EXPECT_EQ(load->laps.empty(), !c.laps);
    EXPECT_TRUE(download_has_channel(load->dataset, "speed"));
  }
}

TEST_F(OpenF1DownloadTest, ASecondDownloadOfTheSameDriverAsksNothing) {
  const auto first =
      load_openf1_session(service_, download_race(), download_driver(16, "LEC"), true, true);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(server_->total(), 3);
  // Kept to show that answers read from the cache cost no pause either, not just no request.
  const int pauses = pauses_;
  const auto second =
      load_openf1_session(service_, download_race(), download_driver(16, "LEC"), true, true);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(server_->total(), 3);
  EXPECT_EQ(pauses_, pauses);
  // Whole data sets are compared, so an answer reread from the cache must convert to the same
  // content as the one just downloaded.
  EXPECT_EQ(second->dataset, first->dataset);
  EXPECT_EQ(second->laps, first->laps);
}

TEST_F(OpenF1DownloadTest, AFailedRequestEndsTheDriverWithItsText) {
  service_.api_base = server_->fault_base("status/404");
  const auto load =
      load_openf1_session(service_, download_race(), download_driver(1, "VER"), true, true);
  ASSERT_FALSE(load.ok());
  EXPECT_EQ(load.error(), "OpenF1: HTTP 404 (rate limit? try again later)");
  // Location and laps were both wanted, which would make three requests, yet the count stays at
  // one.
  EXPECT_EQ(server_->total(), 1) << "nothing more is asked once the car data failed";
}

TEST_F(OpenF1DownloadTest, AnUnreadableAnswerIsNotKeptWhileTheGoodOnesBeforeItAre) {
  // The car data is in the cache already; the location answer of this base is not JSON.
  service_.api_base = server_->fault_base("notjson");
  // SetUp only names this directory, and no load has run yet that could have made it, so the test
  // creates it before writing into it.
  std::filesystem::create_directories(*service_.cache_dir);
  auto recorded =
      read_file_bytes(std::filesystem::path(VEXO_REALDATA_DIR) / "openf1/f1lab_car_data.json");
  ASSERT_TRUE(recorded.ok());
  ASSERT_TRUE(write_file_atomic(cache_file("car_data", 1), *recorded).ok());

  const auto load =
      load_openf1_session(service_, download_race(), download_driver(1, "VER"), true, false);
  ASSERT_FALSE(load.ok());
  EXPECT_TRUE(load.error().starts_with("Unreadable OpenF1 response: ")) << load.error();
  // The fault base puts its own prefix before the usual path, so the one logged request is
  // "/fault/notjson/v1/location?session_key=9998&driver_number=1".
  EXPECT_EQ(server_->log(), std::vector<std::string>{"/fault/notjson" + per_driver("location", 1)})
      << "the cached car data still reads: it is not asked again";
  EXPECT_TRUE(std::filesystem::exists(cache_file("car_data", 1)));
  EXPECT_FALSE(std::filesystem::exists(cache_file("location", 1)));
}

TEST_F(OpenF1DownloadTest, ADamagedStoredAnswerIsAskedAgainAlone) {
  // This first load only fills the cache with good car data and laps for the driver.
  ASSERT_TRUE(
      load_openf1_session(service_, download_race(), download_driver(44, "HAM"), false, true).ok());
  // The text breaks off inside its first object, so the file exists but no longer decodes.
  ASSERT_TRUE(
      write_file_atomic(cache_file("laps", 44), std::string_view("[{\"lap_number\": 1,")).ok());
  // From here the log shows the second load alone.
  server_->reset();
  const auto load =
      load_openf1_session(service_, download_race(), download_driver(44, "HAM"), false, true);
  ASSERT_TRUE(load.ok()) << load.error();
  EXPECT_EQ(load->laps.size(), 3u);
  EXPECT_EQ(server_->log(), std::vector<std::string>{per_driver("laps", 44)});
  auto replaced = read_file_bytes(cache_file("laps", 44));
  ASSERT_TRUE(replaced.ok());
  // Decoding the file again proves that the new answer has replaced the damaged one on disk, and
  // was not merely used in memory.
  EXPECT_TRUE(
      decode_openf1_list<LapRow>(
          std::string_view(reinterpret_cast<const char*>(replaced->data()), replaced->size()))
          .ok());
}

TEST_F(OpenF1DownloadTest, AnAnswerThatReadsButConvertsToNothingIsKept) {
  // The service knows no driver 99: every answer is an empty array, a valid answer.
  const auto load =
      load_openf1_session(service_, download_race(), download_driver(99, "NOB"), true, false);
  ASSERT_FALSE(load.ok());
  // This failure comes after both answers have decoded, which is why the files stay, unlike the
  // answer that is not JSON.
  EXPECT_EQ(load.error(), "No time-stamped data for this driver.");
  EXPECT_TRUE(std::filesystem::exists(cache_file("car_data", 99)));
  EXPECT_TRUE(std::filesystem::exists(cache_file("location", 99)));
}

// Turns the waiting messages into short texts, in order of arrival. It does not wait for more, so
// it must be called after the worker has returned; a message still to come would be missed.
std::vector<std::string> download_drain(Receiver<DriverLoadMsg>& rx) {
  std::vector<std::string> seen;
  while (true) {
    auto got = rx.try_receive();
    if (!got.value) break;
    if (auto* loaded = std::get_if<DriverLoaded>(&*got.value)) {
      // A loaded message may carry an empty load, which is shown as "nothing" rather than
      // dereferenced.
      seen.push_back("loaded " + (loaded->load ? loaded->load->dataset.source : "nothing"));
    } else if (auto* error = std::get_if<DriverLoadError>(&*got.value)) {
      seen.push_back("error " + error->text);
    } else {
      seen.push_back("done");
    }
  }
  return seen;
}

TEST_F(OpenF1DownloadTest, TheWorkerReportsEachDriverInOrderThenTheEnd) {
  auto [tx, rx] = make_channel<DriverLoadMsg>();
  const std::vector<Driver> drivers = {download_driver(1, "VER"), download_driver(99, "NOB"),
                                       download_driver(44, "HAM")};
  // Called directly and not on a thread of its own, so it has finished, with its messages waiting
  // in the channel, before the drain begins.
  openf1_session_load_thread(tx, service_, download_race(), drivers, false, false);
  // The failure of the second car takes only that car's place in the list; the third is still
  // loaded and the end still reported.
  EXPECT_EQ(download_drain(rx),
            (std::vector<std::string>{"loaded OpenF1:9998:1",
                                      "error Car NOB: No time-stamped data for this driver.",
                                      "loaded OpenF1:9998:44", "done"}));

  const ScopedLang french(Lang::Fr);
  service_.api_base = server_->fault_base("status/404");
  // Driver 16 was not part of the first run. Cars 1 and 44 are in the cache by now and would load
  // without ever meeting the 404.
  openf1_session_load_thread(tx, service_, download_race(), {download_driver(16, "LEC")}, false,
                             false);
  EXPECT_EQ(download_drain(rx),
            (std::vector<std::string>{
                "error Voiture LEC : OpenF1 : HTTP 404 (limite de débit ? réessayez plus tard)",
                "done"}));
}

TEST_F(OpenF1DownloadTest, TheWorkerStopsWhenNobodyReceivesTheCars) {
  auto [tx, rx] = make_channel<DriverLoadMsg>();
  { auto gone = std::move(rx); }
  // The lost error does not stop it; the first car it cannot deliver does.
  const std::vector<Driver> drivers = {download_driver(99, "NOB"), download_driver(1, "VER"),
                                       download_driver(44, "HAM")};
  openf1_session_load_thread(tx, service_, download_race(), drivers, false, false);
  // Car 99 fails and its error is lost, car 1 loads but cannot be delivered, and car 44 is
  // therefore never asked for.
  EXPECT_EQ(server_->log(),
            (std::vector<std::string>{per_driver("car_data", 99), per_driver("car_data", 1)}));
}

TEST_F(OpenF1DownloadTest, AStopEndsTheWorkerWithoutTheEnd) {
  auto [tx, rx] = make_channel<DriverLoadMsg>();
  stop_at_pause_ = 2;  // while the second driver is about to be asked for
  const std::vector<Driver> drivers = {download_driver(1, "VER"), download_driver(16, "LEC"),
                                       download_driver(44, "HAM")};
  openf1_session_load_thread(tx, service_, download_race(), drivers, false, false,
                             stop_.get_token());
  // The stopped driver leaves neither an error nor the closing "done", so a receiver cannot count
  // on that last message after a stop.
  EXPECT_EQ(download_drain(rx), std::vector<std::string>{"loaded OpenF1:9998:1"});
  // The second pause comes before the second driver's request, so that request is never sent.
  EXPECT_EQ(server_->log(), std::vector<std::string>{per_driver("car_data", 1)});
}

}  // namespace
}  // namespace vexo
