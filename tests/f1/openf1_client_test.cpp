// The OpenF1 client: the cache file names and addresses, the pacing and the retries as the
// service asks for them, the error texts, and the cache that keeps only answers that read.

#include "f1/openf1_client.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/atomic_file.h"
#include "f1/openf1_test_server.h"
#include "testing/scoped_env_var.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

using std::chrono::milliseconds;

// The default base as a std::string, so that the cases below can append paths with + and compare
// it with api_base.
const std::string kClientBase(kOpenF1DefaultApiBase);

// One row of the naming test: file is what openf1_cache_file_name must return for address when the
// service's base is api_base. An empty base strips nothing from the address.
struct ClientCacheNameCase {
  const char* name;
  std::string api_base;
  std::string address;
  std::string file;
};

// The rule the rows pin down: a leading api_base is dropped, a character other than an ASCII
// letter or digit becomes one underscore, and the result is cut to 180 bytes before ".json" is
// added. Underscores are not merged, so "://" gives three. A multi-byte character counts as one:
// 179 letters, "é" and "bbb" end as 179 letters and "_", exactly 180 bytes.
TEST(OpenF1CacheName, FollowsTheNamingRule) {
  const std::string long_tail(300, 'a');
  // The three-byte row splits its literal before the "1" because a hex escape takes as many hex
  // digits as follow it: "\xAC1" would be read as one escape. Rows that map to the same file
  // ("a-b" and "a.b", or two addresses alike in their first 180 bytes) show that different
  // addresses can share a cache file.
  const ClientCacheNameCase cases[] = {
      {"meetings", kClientBase, kClientBase + "/meetings?year=2024", "_meetings_year_2024.json"},
      {"car data", kClientBase, kClientBase + "/car_data?session_key=9158&driver_number=44",
       "_car_data_session_key_9158_driver_number_44.json"},
      {"other base kept whole", kClientBase, "http://127.0.0.1:8000/v1/meetings?year=2024",
       "http___127_0_0_1_8000_v1_meetings_year_2024.json"},
      {"base compared byte for byte", kClientBase, "HTTPS://api.openf1.org/v1/laps",
       "HTTPS___api_openf1_org_v1_laps.json"},
      {"dash", "", "a-b", "a_b.json"},
      {"dot shares the dash's file", "", "a.b", "a_b.json"},
      {"two-byte character", "", "S\xC3\xA9z", "S_z.json"},
      {"three-byte character", "",
       "\xE2\x82\xAC"
       "1",
       "_1.json"},
      {"four-byte character", "", "x\xF0\x9F\x8F\x81y", "x_y.json"},
      {"cut at 180 bytes", "", long_tail, std::string(180, 'a') + ".json"},
      {"differs after the cut", "", long_tail + "-other", std::string(180, 'a') + ".json"},
      {"cut counts replaced bytes", "", std::string(179, 'a') + "\xC3\xA9" + "bbb",
       std::string(179, 'a') + "_.json"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(openf1_cache_file_name(c.api_base, c.address), c.file) << c.name;
}

TEST(OpenF1Addresses, FollowTheServiceTemplates) {
  // These functions just build strings, so nothing has to listen at this base.
  const std::string base = "http://127.0.0.1:9/v1";
  EXPECT_EQ(openf1_meetings_address(base, 2025), base + "/meetings?year=2025");
  EXPECT_EQ(openf1_sessions_address(base, 1255), base + "/sessions?meeting_key=1255");
  EXPECT_EQ(openf1_drivers_address(base, 9998), base + "/drivers?session_key=9998");
  EXPECT_EQ(openf1_car_data_address(base, 9998, 44),
            base + "/car_data?session_key=9998&driver_number=44");
  EXPECT_EQ(openf1_location_address(base, 9998, 1),
            base + "/location?session_key=9998&driver_number=1");
  EXPECT_EQ(openf1_laps_address(base, 9998, 16), base + "/laps?session_key=9998&driver_number=16");
  // A negative number stays a plain decimal: "-" needs no escaping in a query value.
  EXPECT_EQ(openf1_meetings_address(base, -1), base + "/meetings?year=-1");
}

TEST(OpenF1CacheDir, LiesInTheProfileAndTheServiceUsesIt) {
  // Declared before the variable that points at it, so the environment is put back before the
  // folder goes away.
  const TempDir profile("vexo_openf1_profile");
  const testing::ScopedEnvVar user_profile("USERPROFILE", profile.path().c_str());
  EXPECT_EQ(openf1_cache_dir(), profile / ".vexoviewer" / "f1cache");
  EXPECT_FALSE(std::filesystem::exists(profile / ".vexoviewer")) << "not created by the lookup";

  // An empty base selects the default one; the last check shows that another text is taken as it
  // stands.
  const auto standard = openf1_service("");
  EXPECT_EQ(standard.api_base, kClientBase);
  EXPECT_EQ(standard.cache_dir, profile / ".vexoviewer" / "f1cache");
  EXPECT_EQ(standard.max_body_bytes, kOpenF1MaxBodyBytes);
  EXPECT_EQ(openf1_service("http://127.0.0.1:9/v1").api_base, "http://127.0.0.1:9/v1");
}

// Copies by range rather than as a C string, so a zero byte inside a body does not end the text
// early.
std::string client_text_of(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Reads a recorded answer from the test data. A file that cannot be read gives an empty string,
// not a failure, so a test that leans on the recording can rule that out first, as the retry test
// does.
std::string client_recorded(const char* name) {
  auto bytes = read_file_bytes(std::filesystem::path(VEXO_REALDATA_DIR) / "openf1" / name);
  return bytes ? client_text_of(*bytes) : std::string();
}

// Points a service at the local test server and at a private cache folder, and swaps its clock for
// a recorder: a test then asserts the waits the client asked for without living through them.
// GoogleTest builds a new fixture for each test, so the cache and waits_ start out empty.
class OpenF1ClientTest : public testing::OpenF1ServerSuite {
 protected:
  void SetUp() override {
    OpenF1ServerSuite::SetUp();
    service_.api_base = server_->api_base();
    // Neither level is created here. A fetch has to make the folders itself, and a test that
    // plants a cache file by hand must call create_directories first.
    service_.cache_dir = cache_.path() / "nested" / "f1cache";
    // Returns true at once, after which the client goes on as if the time had passed. The stop
    // token is ignored, so tests of stopping during a wait need the real clock instead.
    service_.sleep = [this](milliseconds wait, std::stop_token) {
      waits_.push_back(wait);
      return true;
    };
  }

  // Uses the client's own naming function, so the tests look where the client stores. Needs
  // cache_dir to be set: the test that resets it must not call this or cached().
  std::filesystem::path cache_file(const std::string& address) const {
    return *service_.cache_dir / openf1_cache_file_name(service_.api_base, address);
  }
  // Gives nullopt when no file can be read, which is how the tests check that nothing was stored.
  std::optional<std::string> cached(const std::string& address) const {
    auto bytes = read_file_bytes(cache_file(address));
    if (!bytes) return std::nullopt;
    return client_text_of(*bytes);
  }
  // An error text is for the user: nothing of the address, the server or the body.
  void expect_clean_error(const std::string& text) const {
    for (const char* fragment : {"127.0.0.1", "/v1", "fault", "meetings", "detail", "html"})
      EXPECT_EQ(text.find(fragment), std::string::npos) << text;
    // The port is known only at run time, so it is checked apart from the fixed fragments.
    EXPECT_EQ(text.find(std::to_string(server_->port())), std::string::npos) << text;
  }

  const TempDir cache_{"vexo_openf1_cache"};
  // Fixes the language of the expected error texts. Tests of the French ones put a second
  // ScopedLang on top of it.
  ScopedLang lang_{Lang::En};
  OpenF1Service service_;
  std::vector<milliseconds> waits_;
};

// The constructor of milliseconds from a number is explicit, so a plain list of ints would not
// convert; emplace_back calls that constructor directly.
std::vector<milliseconds> client_waits(std::initializer_list<int> ms) {
  std::vector<milliseconds> out;
  for (const int m : ms) out.emplace_back(m);
  return out;
}

// One row of the retry test. The first of waits is the 350 ms pause before the first request and
// each later one precedes a retry, so the size of waits is also the number of requests expected.
struct ClientRetryCase {
  const char* name;
  const char* fault;  // status/failures/Retry-After, the header percent-encoded
  std::vector<milliseconds> waits;
};

// A Retry-After of whole seconds is held between 1 and 60: 0 waits 1000 ms and 120 waits 60000 ms.
// A value that is missing or does not read as such a number falls back to doubling from one
// second. "503/3/-5" fails three times with an unusable header, so the waits are 350, 1000, 2000
// and 4000 ms, and the fourth request succeeds.
TEST_F(OpenF1ClientTest, RetriesWaitAsTheServiceAsks) {
  const ClientRetryCase cases[] = {
      {"zero waits a second", "503/1/0", client_waits({350, 1000})},
      {"above a minute waits a minute", "429/1/120", client_waits({350, 60000})},
      {"a plus sign", "503/1/+5", client_waits({350, 5000})},
      {"a minute exactly", "502/1/60", client_waits({350, 60000})},
      {"negative: doubling", "503/3/-5", client_waits({350, 1000, 2000, 4000})},
      {"an HTTP date: doubling", "429/2/Wed%2C%2021%20Oct%202015%2007%3A28%3A00%20GMT",
       client_waits({350, 1000, 2000})},
      {"beyond 64 bits: doubling", "503/1/18446744073709551616", client_waits({350, 1000})},
      {"a fraction: doubling", "503/2/1.5", client_waits({350, 1000, 2000})},
      {"no header: doubling", "500/2/none", client_waits({350, 1000, 2000})},
  };
  const std::string expected = client_recorded("f1lab_meetings.json");
  ASSERT_FALSE(expected.empty());
  for (const auto& c : cases) {
    // The request count and the recorded waits are cleared together, since the row's last check
    // compares one with the other.
    server_->reset();
    waits_.clear();
    const std::string fault = std::string("/fault/fail/") + c.fault;
    // A get stores nothing, so every row really reaches the server; from_cache confirms it below.
    const auto body = openf1_get(service_, server_->url(fault + "/v1/meetings?year=2025"));
    ASSERT_TRUE(body.ok()) << c.name << ": " << body.error();
    EXPECT_EQ(client_text_of(body->bytes), expected) << c.name;
    EXPECT_FALSE(body->from_cache) << c.name;
    EXPECT_EQ(waits_, c.waits) << c.name;
    EXPECT_EQ(server_->total(), static_cast<long>(c.waits.size())) << c.name;
  }
}

TEST_F(OpenF1ClientTest, SixServerErrorsGiveUpAfterFiveRetries) {
  const auto body = openf1_get(service_, server_->url("/fault/fail/503/6/none/v1/laps"));
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error(), "OpenF1: HTTP 503 (rate limit? try again later)");
  // The pause, then five doubling waits. The sixth refusal ends the call, so no wait of 32000 ms
  // follows it.
  EXPECT_EQ(waits_, client_waits({350, 1000, 2000, 4000, 8000, 16000}));
  EXPECT_EQ(server_->total(), 6);
  expect_clean_error(body.error());
}

// Whoever shows the request learns of each wait for a retry as it starts and as it ends.
TEST_F(OpenF1ClientTest, EachWaitForARetryIsToldAsItStartsAndEnds) {
  // Sleeps and notices go into one list, so that their order relative to each other is checked
  // too.
  std::vector<std::string> told;
  // Takes the place of the fixture's recorder, so waits_ stays empty in this test.
  service_.sleep = [&](milliseconds wait, std::stop_token) {
    told.push_back(fmt::format("sleep {}", wait.count()));
    return true;
  };
  service_.on_retry_wait = [&](std::string text) { told.push_back(std::move(text)); };
  const auto body =
      openf1_get(service_, server_->url("/fault/fail/429/2/none/v1/meetings?year=2025"));
  ASSERT_TRUE(body.ok()) << body.error();
  // The opening pause is not announced. Each retry wait is bracketed by its text before the sleep
  // and an empty text after it, which ends the notice.
  EXPECT_EQ(told, (std::vector<std::string>{
                      "sleep 350", "OpenF1: HTTP 429 — retrying in 1 s (1/5)…", "sleep 1000", "",
                      "OpenF1: HTTP 429 — retrying in 2 s (2/5)…", "sleep 2000", ""}));
}

TEST_F(OpenF1ClientTest, OtherRefusalsEndAtOnceWithTheHttpText) {
  // Unlike 429 and the 5xx statuses of the retry test, these cost one pause and one request.
  for (const int status : {404, 400, 403, 418}) {
    server_->reset();
    waits_.clear();
    const auto path = "/fault/status/" + std::to_string(status) + "/v1/meetings?year=2025";
    const auto body = openf1_get(service_, server_->url(path));
    ASSERT_FALSE(body.ok()) << status;
    EXPECT_EQ(body.error(),
              "OpenF1: HTTP " + std::to_string(status) + " (rate limit? try again later)");
    EXPECT_EQ(waits_, client_waits({350})) << status;
    EXPECT_EQ(server_->total(), 1) << status;
  }
  const ScopedLang french(Lang::Fr);
  const auto body = openf1_get(service_, server_->url("/fault/status/404/v1/x"));
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error(), "OpenF1 : HTTP 404 (limite de débit ? réessayez plus tard)");
}

TEST_F(OpenF1ClientTest, ARateLimitOrAServerErrorOnceIsRetriedAndTheAnswerFetchedAndKept) {
  for (const char* fault : {"429once", "500once"}) {
    server_->reset();
    waits_.clear();
    const std::string address = server_->fault_base(fault) + "/meetings?year=2025";
    // Counts the reader's calls: two requests are made, but the reader must see just the second
    // answer.
    int reads = 0;
    const auto fetched = openf1_fetch(service_, address, [&](std::string_view) {
      ++reads;
      return Ok();
    });
    ASSERT_TRUE(fetched.ok()) << fault << ": " << fetched.error();
    EXPECT_EQ(reads, 1) << fault << ": the refused answer is never read";
    EXPECT_EQ(waits_, client_waits({350, 1000})) << fault;
    EXPECT_EQ(server_->total(), 2) << fault;
    EXPECT_EQ(cached(address), client_recorded("f1lab_meetings.json")) << fault;
  }
}

TEST_F(OpenF1ClientTest, TransportFailuresAreNetworkTextsAndNothingIsKept) {
  // One failing transfer: cap becomes the service's max_body_bytes for that row, and text is the
  // whole error expected.
  struct Case {
    const char* name;
    std::string path;
    std::size_t cap;
    std::string text;
  };
  const Case cases[] = {
      {"cut body", "/fault/truncated/v1/car_data?session_key=9998&driver_number=1",
       kOpenF1MaxBodyBytes, "Network: Download failed: connection lost"},
      {"over the cap", "/fault/big/5000/v1/meetings?year=2025", 1000,
       "Network: Download failed: reply too large"},
      {"redirect to plain http", "/fault/redirect-http/v1/meetings?year=2025", kOpenF1MaxBodyBytes,
       "Network: Download failed: redirect refused"},
  };
  for (const auto& c : cases) {
    server_->reset();
    waits_.clear();
    // Set on every row, so the cap of 1000 that makes the second row fail does not carry over to
    // the redirect row.
    service_.max_body_bytes = c.cap;
    const std::string address = server_->url(c.path);
    // Shows that the reader is not run on a body that did not arrive whole.
    bool read = false;
    const auto fetched = openf1_fetch(service_, address, [&](std::string_view) {
      read = true;
      return Ok();
    });
    ASSERT_FALSE(fetched.ok()) << c.name;
    EXPECT_EQ(fetched.error(), c.text) << c.name;
    expect_clean_error(fetched.error());
    EXPECT_FALSE(read) << c.name;
    EXPECT_EQ(server_->total(), 1) << c.name << ": a transport failure is not retried";
    EXPECT_FALSE(cached(address)) << c.name;
  }
  const ScopedLang french(Lang::Fr);
  const auto body = openf1_get(service_, server_->url("/fault/truncated/v1/laps"));
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error(), "Réseau : Téléchargement impossible : connexion interrompue");
}

TEST_F(OpenF1ClientTest, AnAnswerIsKeptOnlyOnceItReads) {
  const std::string address = server_->fault_base("notjson") + "/meetings?year=2025";
  // The server is not reset between the attempts, so its total grows with them: 1, then 2. Had the
  // first answer been stored, the second attempt could have been met from the cache.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    const auto fetched = openf1_fetch(service_, address,
                                      [](std::string_view) -> Result<void> { return Err("bad"); });
    ASSERT_FALSE(fetched.ok());
    EXPECT_EQ(fetched.error(), "bad") << "the reader's own text";
    EXPECT_FALSE(cached(address)) << "a refused answer is never replayed";
    EXPECT_EQ(server_->total(), attempt) << "asked again each time";
  }

  const std::string good = server_->api_base() + "/meetings?year=2025";
  std::string seen;
  // Keeps its own copy of the body, so it can be compared after the fetch has returned.
  const auto reader = [&](std::string_view body) {
    seen = body;
    return Ok();
  };
  ASSERT_TRUE(openf1_fetch(service_, good, reader).ok());
  const std::string recorded = client_recorded("f1lab_meetings.json");
  EXPECT_EQ(seen, recorded);
  EXPECT_EQ(cached(good), recorded) << "the folders are made as needed";

  server_->reset();
  waits_.clear();
  // Emptied so that the check after the second fetch proves the reader also ran on the stored
  // body.
  seen.clear();
  ASSERT_TRUE(openf1_fetch(service_, good, reader).ok());
  EXPECT_EQ(seen, recorded);
  EXPECT_EQ(server_->total(), 0) << "the second fetch is answered from the cache";
  EXPECT_TRUE(waits_.empty()) << "and without the pause";
}

TEST_F(OpenF1ClientTest, AStoredAnswerThatNoLongerReadsIsAskedAgainAndReplaced) {
  const std::string address = server_->api_base() + "/sessions?meeting_key=1255";
  std::filesystem::create_directories(*service_.cache_dir);
  // Plants a body cut short, as the stored answer the reader will refuse.
  ASSERT_TRUE(write_file_atomic(cache_file(address), std::string_view("[{\"cut")).ok());
  std::vector<std::string> seen;
  const auto fetched = openf1_fetch(service_, address, [&](std::string_view body) -> Result<void> {
    seen.emplace_back(body);
    // Stands in for a parser: the planted text lacks the closing bracket, while the server's full
    // list has it.
    if (!body.ends_with("]")) return Err("cut");
    return Ok();
  });
  ASSERT_TRUE(fetched.ok()) << fetched.error();
  // The reader ran twice in one fetch: on the stored text, which it refused, then on the fresh
  // answer, which replaced the file.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "[{\"cut");
  EXPECT_EQ(server_->count("/v1/sessions?meeting_key=1255"), 1);
  EXPECT_EQ(cached(address), seen[1]);
  EXPECT_NE(seen[1].find("\"session_key\": 9998"), std::string::npos);
}

TEST_F(OpenF1ClientTest, GetAnswersFromTheCacheAndStoresNothing) {
  const std::string address = server_->api_base() + "/drivers?session_key=9998";
  const auto first = openf1_get(service_, address);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_FALSE(first->from_cache);
  EXPECT_FALSE(cached(address)) << "only a fetch stores";

  std::filesystem::create_directories(*service_.cache_dir);
  // Differs from what the server would send, so getting "[]" back shows where the answer came
  // from.
  ASSERT_TRUE(write_file_atomic(cache_file(address), std::string_view("[]")).ok());
  server_->reset();
  waits_.clear();
  const auto second = openf1_get(service_, address);
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(second->from_cache);
  EXPECT_EQ(client_text_of(second->bytes), "[]");
  EXPECT_EQ(server_->total(), 0);
  EXPECT_TRUE(waits_.empty());
}

TEST_F(OpenF1ClientTest, AnEmptyOrOversizedCacheFileIsAMiss) {
  const std::string address = server_->api_base() + "/meetings?year=2025";
  std::filesystem::create_directories(*service_.cache_dir);
  const std::string recorded = client_recorded("f1lab_meetings.json");
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {{"empty", ""}, {"larger than an answer may be", std::string(3000, ' ')}};
  // Lies below the 3000 bytes of the second row but must stay at or above the size of the recorded
  // answer, or the request that follows the miss would itself fail as too large.
  service_.max_body_bytes = 2000;
  for (const auto& c : cases) {
    server_->reset();
    waits_.clear();
    // Each row overwrites the file by hand; the get that follows leaves it as it is.
    ASSERT_TRUE(write_file_atomic(cache_file(address), c.content).ok());
    const auto got = openf1_get(service_, address);
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error();
    EXPECT_FALSE(got->from_cache) << c.name;
    EXPECT_EQ(waits_, client_waits({350})) << c.name;
    EXPECT_EQ(server_->total(), 1) << c.name;
  }
  // The same miss through a fetch, which, unlike the gets above, stores what it receives.
  ASSERT_TRUE(write_file_atomic(cache_file(address), std::string_view()).ok());
  ASSERT_TRUE(openf1_fetch(service_, address, [](std::string_view) { return Ok(); }).ok());
  EXPECT_EQ(cached(address), recorded) << "a good answer rewrites the empty file";
}

TEST_F(OpenF1ClientTest, WithoutACacheFolderEveryCallAsksTheService) {
  service_.cache_dir.reset();
  const std::string address = server_->api_base() + "/meetings?year=2025";
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(openf1_fetch(service_, address, [](std::string_view) { return Ok(); }).ok());
  EXPECT_EQ(server_->total(), 2);
  // Looks at the temporary folder itself, because cached() would dereference the cache_dir that
  // was just reset.
  EXPECT_TRUE(std::filesystem::is_empty(cache_.path()));
}

TEST_F(OpenF1ClientTest, AStopEndsTheCallAtOnce) {
  const std::string address = server_->api_base() + "/meetings?year=2025";
  std::stop_source stopped;
  // Stopped before the call begins, so this covers the check made ahead of any transfer.
  stopped.request_stop();
  const auto before = openf1_get(service_, address, stopped.get_token());
  ASSERT_FALSE(before.ok());
  EXPECT_EQ(before.error(), "Network: stopped");

  // The real clock: the pause, a retry's minute of waiting and a transfer under way all end
  // as soon as the stop comes (a clock deaf to it would hold this case for minutes).
  service_.sleep = nullptr;
  // The stop comes at 500 ms, about 150 ms after the 350 ms pause. On the first path that falls in
  // the 60 s wait asked for by the 503, on the second in the slow transfer.
  for (const std::string path : {"/fault/fail/503/6/60/v1/x", "/fault/slow/v1/x"}) {
    server_->reset();
    // A stop cannot be taken back, so each path needs a new source. It is declared before the
    // thread that refers to it, so the thread is joined before the source is destroyed.
    std::stop_source stop;
    std::jthread stopper([&stop] {
      std::this_thread::sleep_for(milliseconds(500));
      stop.request_stop();
    });
    const auto got = openf1_get(service_, server_->url(path), stop.get_token());
    ASSERT_FALSE(got.ok()) << path;
    EXPECT_EQ(got.error(), "Network: stopped") << path;
    // An upper bound, not an exact count: on a slow machine the stop may arrive before the request
    // reaches the server. A second request would mean the minute's wait was cut short and followed
    // by a retry.
    EXPECT_LE(server_->total(), 1) << path;
  }
  EXPECT_FALSE(cached(address));
}

TEST_F(OpenF1ClientTest, ListFetchesDecodeTheAnswerInItsOrder) {
  const std::string base = server_->api_base();
  // The list fetches take a complete address, so the same service can be aimed at a faulty base,
  // as the next test does.
  const auto meetings = fetch_openf1_meetings(service_, openf1_meetings_address(base, 2025));
  ASSERT_TRUE(meetings.ok()) << meetings.error();
  ASSERT_EQ(meetings->size(), 2u);
  EXPECT_EQ((*meetings)[0].meeting_key, 1254);
  EXPECT_EQ((*meetings)[1].meeting_key, 1255);
  EXPECT_EQ((*meetings)[1].circuit_short_name, "Shanghai");

  const auto sessions = fetch_openf1_sessions(service_, openf1_sessions_address(base, 1255));
  ASSERT_TRUE(sessions.ok()) << sessions.error();
  ASSERT_EQ(sessions->size(), 5u);
  EXPECT_EQ(sessions->front().session_key, 9988);
  EXPECT_EQ(sessions->back().session_key, 9998);
  EXPECT_EQ(sessions->back().session_name, "Race");

  const auto drivers = fetch_openf1_drivers(service_, openf1_drivers_address(base, 9998));
  ASSERT_TRUE(drivers.ok()) << drivers.error();
  ASSERT_EQ(drivers->size(), 3u);
  EXPECT_EQ((*drivers)[0].name_acronym, "VER");
  EXPECT_EQ((*drivers)[0].team_colour, "3671C6");
  EXPECT_EQ((*drivers)[2].driver_number, 44);

  // One request for each of the three lists. The count is not reset, so the repeated drivers fetch
  // must leave it at 3.
  EXPECT_EQ(server_->total(), 3);
  ASSERT_TRUE(fetch_openf1_drivers(service_, openf1_drivers_address(base, 9998)).ok());
  EXPECT_EQ(server_->total(), 3) << "answered from the cache";
}

TEST_F(OpenF1ClientTest, AnUnreadableListIsAnErrorAndIsNotKept) {
  const std::string address = openf1_meetings_address(server_->fault_base("notjson"), 2025);
  const auto meetings = fetch_openf1_meetings(service_, address);
  ASSERT_FALSE(meetings.ok());
  // Just the prefix is compared, as the rest is the decoder's own detail; the next check makes
  // sure that detail quotes nothing from the address or the body.
  EXPECT_TRUE(meetings.error().starts_with("Unreadable OpenF1 response: ")) << meetings.error();
  expect_clean_error(meetings.error());
  EXPECT_FALSE(cached(address));

  // A refused request keeps its HTTP text: the "Unreadable" prefix belongs to answers that arrived
  // but could not be decoded.
  const auto failed = fetch_openf1_sessions(
      service_, openf1_sessions_address(server_->fault_base("status/404"), 1255));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "OpenF1: HTTP 404 (rate limit? try again later)");
}

}  // namespace
}  // namespace vexo
