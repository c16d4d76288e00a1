/*
 * Tests the fetching of GNSS base station files: retries, the on-disk cache, gunzip, listing
 * search, day completeness and the fetchers for NOAA, EUREF and broadcast data. Nothing leaves the
 * process, because the fixture plugs a scripted archive, a recording sleep, a settable clock and a
 * stop token into RtkServices, and each test calls the real functions with those services. A test
 * scripts replies by URL, runs a fetch, then checks the result together with the requests made,
 * the waits taken and the files left in the cache folder. Those logs grow through a test until it
 * resets them, so the expected request counts are running totals and depend on the order of the
 * steps.
 */
#include "rtk/base_downloads.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/read_cancelled.h"
#include "i18n/i18n.h"
#include "rinex/compact_rinex.h"
#include "rinex/rinex_navigation.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo::rtk {
namespace {

using std::chrono::milliseconds;

// A scripted archive: each URL answers its replies in turn, the last one for ever after;
// an unknown URL is a 404. Like the real client it refuses a body over the request's cap.
struct ArchiveReply {
  long status = 200;
  std::string body;
  // Name and value pairs handed on as they are; the retry tests use them for Retry-After.
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> failure;  // a transport failure instead of an answer
};

// Requests are logged and scripts are keyed by exact URL, so a wrong path, letter case or trailing
// slash shows up as a 404 and in urls(). Assigning a new FakeArchive clears both the scripts and
// the log.
class FakeArchive {
 public:
  // Serving a URL again replaces its script and starts it from the first reply, but keeps the
  // request log. The list must hold at least one reply, since get() takes the last one by size() -
  // 1.
  void serve(const std::string& url, std::vector<ArchiveReply> replies) {
    scripts_[url] = {std::move(replies), 0};
  }
  void serve(const std::string& url, std::string body) { serve(url, {{.body = std::move(body)}}); }

  // The request is logged before the lookup, so 404s and failures count as requests too. A
  // transport failure comes back as an error, whereas an HTTP status of whatever value is a
  // successful Result that the caller must judge.
  Result<HttpReply> get(const HttpRequest& request) {
    requests.push_back(request);
    const auto found = scripts_.find(request.url);
    if (found == scripts_.end()) return HttpReply{.status = 404};
    auto& [replies, next] = found->second;
    // The index is held at the last reply: with two replies, calls one to four get replies 0, 1,
    // 1, 1. A single 503 therefore stands for a server that stays unavailable.
    const ArchiveReply& r = replies[std::min(next++, replies.size() - 1)];
    if (r.failure) return Err(*r.failure);
    // The comparison is strict, so a body of exactly max_body_bytes still passes.
    if (r.body.size() > request.max_body_bytes) return Err("Download failed: reply too large");
    return HttpReply{.status = r.status,
                     .headers = r.headers,
                     .body = std::vector<std::uint8_t>(r.body.begin(), r.body.end())};
  }

  // Gives the URLs in the order they were asked, repeats included, so one comparison checks order,
  // count and the absence of extra requests.
  std::vector<std::string> urls() const {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(r.url);
    return out;
  }

  std::vector<HttpRequest> requests;

 private:
  std::map<std::string, std::pair<std::vector<ArchiveReply>, std::size_t>> scripts_;
};

// Compresses in a single deflate call. The same text gives the same bytes each time, which lets
// tests compare a cached file with a fresh gzip_of() of its content.
std::string gzip_of(std::string_view text) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // zlib wrapper.
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The buffer is sized for the worst case plus a margin, because one Z_FINISH call must reach
  // Z_STREAM_END; it is cut to the real length afterwards.
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes bytes_of(std::string_view s) {
  return Bytes(s.begin(), s.end());
}
std::string text_of(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// Reads a sample file from the rinex folder of the real data. A missing file fails the test but
// does not end it: the caller goes on with an empty string, so callers check the parsed result
// with ASSERT before using it.
std::string realdata_text(const char* name) {
  auto bytes = read_file_bytes(std::filesystem::path(VEXO_REALDATA_DIR) / "rinex" / name);
  EXPECT_TRUE(bytes.ok()) << name;
  return bytes ? text_of(*bytes) : std::string();
}

constexpr double kDay2005_092 = 1112400000.0;  // 2005-04-02 00:00 UTC
constexpr double kDay2019_001 = 1546300800.0;  // 2019-01-01 00:00 UTC

// Each test gets its own temporary folder, archive, clock and stop source. The lambdas in
// services_ capture this and read the members at call time, so a test can replace archive_ or
// change now_ halfway and the next fetch sees it.
class BaseDownloadsTest : public ::testing::Test {
 protected:
  BaseDownloadsTest() {
    services_.addresses = {.euref_archive = "https://euref.test",
                           .noaa_cors_archive = "https://noaa.test/corsdata",
                           .igs_broadcast_archive = "https://igs.test",
                           .ngs_coordinates = "https://ngs.test"};
    // The folder is only named here, not created, so tests can check both that a first write
    // creates it and that some fetches never touch it.
    services_.cache_dir = dir_ / "cache" / "rinex";
    services_.http = [this](const HttpRequest& r, std::stop_token) { return archive_.get(r); };
    // Returns at once and records the wait asked for, so backoff is checked exactly without
    // spending the time.
    services_.sleep = [this](milliseconds d, std::stop_token) {
      waits_.push_back(d);
      if (on_sleep_) on_sleep_();
    };
    services_.now = [this] { return now_; };
    services_.stop = stop_.get_token();
  }

  std::filesystem::path cached(const std::string& name) const {
    return *services_.cache_dir / name;
  }
  // None means the file could not be read, which a test can tell apart from an empty file.
  std::optional<std::string> cached_text(const std::string& name) const {
    auto bytes = read_file_bytes(cached(name));
    if (!bytes) return std::nullopt;
    return text_of(*bytes);
  }
  // Plants a cache file as an earlier run would have left it, replacing a copy already there. The
  // ASSERT ends only this helper, not the test that called it.
  void put_in_cache(const std::string& name, std::string_view content) const {
    std::filesystem::create_directories(*services_.cache_dir);
    ASSERT_TRUE(write_file_atomic(cached(name), content).ok());
  }

  ScopedLang lang_{Lang::En};
  TempDir dir_{"vexo_base_downloads"};
  FakeArchive archive_;
  std::vector<milliseconds> waits_;
  // Runs after the wait is recorded, letting a test act in the middle of a retry loop.
  std::function<void()> on_sleep_;
  // By default it is 31 January 2019, so the 2005, 2017 and 2019 days used here are over, while
  // day 136 of 2020 is still to come.
  double now_ = kDay2019_001 + 30 * 86400.0;
  std::stop_source stop_;
  RtkServices services_;
};

// Pins the retry policy: 429, 503 and transport failures are tried up to four times in all, 403
// and 404 mean not found, and 400 or a body over the cap ends at once. Status waits double from 1
// s and transport waits from 0.5 s. A Retry-After in seconds replaces the wait but is held between
// 1 s and 30 s.
TEST_F(BaseDownloadsTest, RetriesWaitAsTheServerAsksOrDoubling) {
  const std::string url = "https://noaa.test/x";
  const ArchiveReply ok{.body = "body"};
  const auto busy = [](const char* after) {
    return ArchiveReply{.status = 429, .headers = {{"Retry-After", after}}};
  };
  const ArchiveReply unavailable{.status = 503};
  const ArchiveReply lost{.failure = "Download failed: could not connect"};
  // One row gives the replies and the exact waits expected. The three outcomes are a body, an
  // empty optional for not found, and an error text.
  struct Case {
    const char* name;
    std::vector<ArchiveReply> replies;
    std::vector<milliseconds> waits;
    std::optional<std::string> body;  // none: not found, unless `error`
    std::string error;
  };
  const Case cases[] = {
      {"404 at once", {{.status = 404}}, {}, std::nullopt, ""},
      {"403 at once", {{.status = 403}}, {}, std::nullopt, ""},
      {"retry-after 120 waits 30 s", {busy("120"), ok}, {milliseconds(30000)}, "body", ""},
      {"retry-after 0 waits 1 s", {busy("0"), ok}, {milliseconds(1000)}, "body", ""},
      {"retry-after +5 waits 5 s", {busy("+5"), ok}, {milliseconds(5000)}, "body", ""},
      {"a date doubles",
       {busy("Wed, 21 Oct 2015 07:28:00 GMT"), busy("Wed, 21 Oct 2015 07:28:00 GMT"), ok},
       {milliseconds(1000), milliseconds(2000)},
       "body",
       ""},
      {"four 503",
       {unavailable},
       {milliseconds(1000), milliseconds(2000), milliseconds(4000)},
       std::nullopt,
       "HTTP 503 — " + url},
      {"a 400 is no retry", {{.status = 400}}, {}, std::nullopt, "HTTP 400 — " + url},
      {"no answer four times",
       {lost},
       {milliseconds(500), milliseconds(1000), milliseconds(2000)},
       std::nullopt,
       "network: Download failed: could not connect — " + url},
      {"no answer then a body",
       {lost, lost, ok},
       {milliseconds(500), milliseconds(1000)},
       "body",
       ""},
      {"over the cap at once",
       {{.body = std::string(kSmallBodyCap + 1, 'x')}},
       {},
       std::nullopt,
       "network: Download failed: reply too large — " + url},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both logs must start empty for each row, or the counts below would include earlier rows.
    archive_ = FakeArchive();
    waits_.clear();
    archive_.serve(url, c.replies);
    const auto got = http_get_with_retry(services_, url);
    EXPECT_EQ(waits_, c.waits);
    // There is one wait between two attempts and none after the last, so four 503 replies give
    // three waits and four requests.
    EXPECT_EQ(archive_.requests.size(), c.waits.size() + 1);
    if (!c.error.empty()) {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error(), c.error);
      continue;
    }
    ASSERT_TRUE(got.ok()) << got.error();
    ASSERT_EQ(got->has_value(), c.body.has_value());
    if (c.body) {
      EXPECT_EQ(text_of(**got), *c.body);
    }
  }

  // A caster's source table: plain http allowed for it alone, asked as an NTRIP client.
  archive_ = FakeArchive();
  // Nothing is served here, so both calls get a 404. That still counts as ok, just without a body,
  // and is enough to inspect the requests sent.
  ASSERT_TRUE(http_get_with_retry(services_, "http://caster.test:2101", kSmallBodyCap, true).ok());
  ASSERT_TRUE(http_get_with_retry(services_, url).ok());
  EXPECT_TRUE(archive_.requests[0].allow_plain_http);
  EXPECT_EQ(archive_.requests[0].user_agent, "NTRIP VexoViewer");
  EXPECT_FALSE(archive_.requests[1].allow_plain_http);
  EXPECT_EQ(archive_.requests[1].user_agent, "");

  // Only the prefix is translated; the transport's own message passes through unchanged.
  lang_.set(Lang::Fr);
  archive_.serve(url, {lost});
  const auto french = http_get_with_retry(services_, url);
  ASSERT_FALSE(french.ok());
  EXPECT_EQ(french.error(), "réseau : Download failed: could not connect — " + url);
}

TEST_F(BaseDownloadsTest, AStopEndsTheRetriesAtOnce) {
  const std::string url = "https://noaa.test/x";
  archive_.serve(url, {{.status = 503}});
  // The stop comes during the first wait. The 503 script would allow more attempts, so a count of
  // one shows that the token is checked again after sleeping.
  on_sleep_ = [this] { stop_.request_stop(); };
  const auto stopped = http_get_with_retry(services_, url);
  ASSERT_FALSE(stopped.ok());
  EXPECT_TRUE(is_read_cancelled(stopped.error()));
  EXPECT_EQ(archive_.requests.size(), 1u);

  // Already stopped: nothing is asked, not even for a cached file.
  put_in_cache("f.gz", "cached");
  EXPECT_FALSE(fetch_cached_file(services_, true, url, "f.gz", kSmallBodyCap).ok());
  // A stop has to come back as an error. An empty result would read as the archive having no file
  // for that day.
  const auto day = fetch_noaa_day(services_, "p123", {2005, 92, 5});
  ASSERT_FALSE(day.ok());
  EXPECT_TRUE(is_read_cancelled(day.error()));
  EXPECT_EQ(archive_.requests.size(), 1u);
}

TEST_F(BaseDownloadsTest, TheCacheIsReadUnlessEmptyAndWrittenWhole) {
  const std::string url = "https://noaa.test/f.gz";
  archive_.serve(url, "fresh");

  // No folder yet: created with its parents.
  auto got = fetch_cached_file(services_, true, url, "f.gz", kSmallBodyCap);
  ASSERT_TRUE(got.ok() && got->has_value());
  EXPECT_FALSE((*got)->from_cache);
  EXPECT_EQ(cached_text("f.gz"), "fresh");
  // Exactly one entry in the folder means the write left no temporary file beside the finished
  // one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(*services_.cache_dir), {}), 1);

  // The archive would answer again if asked, so the unchanged request count proves that the bytes
  // came from disk.
  got = fetch_cached_file(services_, true, url, "f.gz", kSmallBodyCap);
  ASSERT_TRUE(got.ok() && got->has_value());
  EXPECT_TRUE((*got)->from_cache);
  EXPECT_EQ(archive_.requests.size(), 1u);

  // A zero-length copy is downloaded again.
  put_in_cache("f.gz", "");
  got = fetch_cached_file(services_, true, url, "f.gz", kSmallBodyCap);
  ASSERT_TRUE(got.ok() && got->has_value());
  EXPECT_EQ(text_of((*got)->bytes), "fresh");
  EXPECT_EQ(archive_.requests.size(), 2u);
  EXPECT_EQ(cached_text("f.gz"), "fresh");

  // Without the cache it is neither read nor written; not found writes nothing.
  put_in_cache("f.gz", "old");
  got = fetch_cached_file(services_, false, url, "f.gz", kSmallBodyCap);
  ASSERT_TRUE(got.ok() && got->has_value());
  EXPECT_EQ(text_of((*got)->bytes), "fresh");
  EXPECT_EQ(cached_text("f.gz"), "old");
  got = fetch_cached_file(services_, true, "https://noaa.test/none", "none.gz", kSmallBodyCap);
  ASSERT_TRUE(got.ok());
  EXPECT_FALSE(got->has_value());
  EXPECT_FALSE(std::filesystem::exists(cached("none.gz")));

  // A cache that cannot be written still gives the body.
  services_.cache_dir = dir_ / "a file";
  ASSERT_TRUE(write_file_atomic(*services_.cache_dir, std::string_view("x")).ok());
  got = fetch_cached_file(services_, true, url, "f.gz", kSmallBodyCap);
  ASSERT_TRUE(got.ok() && got->has_value());
  EXPECT_EQ(text_of((*got)->bytes), "fresh");
}

// Only the first gzip member is decoded, and the cap applies to the decompressed size, with a
// result of exactly that size allowed.
TEST_F(BaseDownloadsTest, GunzipReadsTheFirstMemberWithinItsCap) {
  const std::string text = std::string(1000, 'a') + "end";
  const std::string gz = gzip_of(text);
  auto out = gunzip_bytes(bytes_of(gz + gzip_of("second member")));
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(text_of(*out), text);
  EXPECT_TRUE(gunzip_bytes(bytes_of(gz), text.size()).ok());  // exactly the cap

  std::string bad_crc = gz;
  // A gzip file ends with eight bytes, four of CRC and then four of length. The sixth byte from
  // the end lies in the CRC, so flipping one bit there spoils the check while the data still
  // inflates.
  bad_crc[bad_crc.size() - 6] ^= 1;
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t cap;
    const char* error;
  };
  // Cutting four bytes removes only the length field, yet it still counts as truncated. In the
  // last row the cap is 1002 bytes against 1003 of text, and the message shows it in whole MiB,
  // hence 0.
  const Case cases[] = {
      {"empty", "", kGunzipOutputCap, "gzip : unexpected end of data"},
      {"truncated", gz.substr(0, gz.size() / 2), kGunzipOutputCap, "gzip : unexpected end of data"},
      {"no trailer", gz.substr(0, gz.size() - 4), kGunzipOutputCap,
       "gzip : unexpected end of data"},
      {"not gzip", "plain text, not compressed", kGunzipOutputCap, "gzip : incorrect header check"},
      {"bad check", bad_crc, kGunzipOutputCap, "gzip : incorrect data check"},
      {"over the cap", gz, text.size() - 1, "gzip : decompressed data over 0 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = gunzip_bytes(bytes_of(c.bytes), c.cap);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
  }
}

// A match is a nine-character station name, then _R or _S, then the exact suffix. The station id
// is compared without regard to case against the start of the name, and the result keeps the
// listing's own spelling because it goes into the next URL.
TEST_F(BaseDownloadsTest, ListingNamesFollowTheLongNameRules) {
  const std::string suffix = "_20190010000_01D_30S_MO.crx.gz";
  struct Case {
    const char* name;
    std::string listing;
    const char* id;
    std::optional<std::string> found;
  };
  // The earliest match in the text wins, whichever of _R and _S it has, and names need no
  // separator between them. Two rows test the nine characters before the marker: with TZR00DEU
  // only eight exist, and with an accented letter in front the ninth byte back falls inside its
  // two-byte UTF-8 sequence. Neither may give a name or read out of range.
  const Case cases[] = {
      {"as written, lower case", "<a>wtzr00deu_S" + suffix + "</a>", "WTZR",
       "wtzr00deu_S" + suffix},
      {"the first of _S and _R", "WTZR00DEU_S" + suffix + " WTZR00DEU_R" + suffix, "wtzr",
       "WTZR00DEU_S" + suffix},
      {"_R before _S", "WTZR00DEU_R" + suffix + " WTZR00DEU_S" + suffix, "WTZR",
       "WTZR00DEU_R" + suffix},
      {"another station first", "BRUX00BEL_R" + suffix + "WTZR00DEU_R" + suffix, "WTZR",
       "WTZR00DEU_R" + suffix},
      {"the whole nine characters", "WTZR00DEU_R" + suffix, "WTZR00DEU", "WTZR00DEU_R" + suffix},
      {"a dash is skipped", "WTZR-0DEU_R" + suffix, "WTZR", std::nullopt},
      {"a dash skipped, the next taken", "WTZR-0DEU_R" + suffix + "WTZR00DEU_R" + suffix, "WTZR",
       "WTZR00DEU_R" + suffix},
      {"neither _R nor _S", "WTZR00DEU_X" + suffix, "WTZR", std::nullopt},
      {"too near the start", "TZR00DEU_R" + suffix, "TZR0", std::nullopt},
      {"a character cut", "\xC3\xA9TZR00DEU_R" + suffix, "TZR0", std::nullopt},
      {"not the station", "WTZR00DEU_R" + suffix, "BRUX", std::nullopt},
      {"longer than nine", "WTZR00DEU_R" + suffix, "WTZR00DEUX", std::nullopt},
      {"another day", "WTZR00DEU_R_20190020000_01D_30S_MO.crx.gz", "WTZR", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_listing_file_name(c.listing, c.id, suffix), c.found);
  }
}

// A day counts as complete only when the clock is strictly past its start plus 86400 seconds. The
// answer matters because EUREF and broadcast files are cached only for complete days.
TEST_F(BaseDownloadsTest, DaysAreCompleteOnceTheNextBegins) {
  struct Case {
    double now;
    std::int32_t year;
    unsigned day;
    bool complete;
  };
  // 2019 has no day 366 and no day 0, so their start is taken as zero: a 2019 clock is far beyond
  // 86400 and gives true, while a clock of exactly 86400 gives false.
  const Case cases[] = {
      {kDay2019_001 + 86400.0, 2019, 1, false},  // exactly the next day's start
      {kDay2019_001 + 86401.0, 2019, 1, true},
      {kDay2019_001 + 3600.0, 2019, 1, false},
      {kDay2019_001, 2018, 365, false},
      {kDay2019_001 + 1, 2018, 365, true},
      {kDay2019_001, 2019, 366, true},  // no date: against 86400
      {86400.0, 2019, 0, false},
      {0.0, 1970, 1, false},  // a clock that cannot be read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.year << "/" << c.day << " at " << c.now);
    now_ = c.now;
    EXPECT_EQ(is_day_complete(services_, c.year, c.day), c.complete);
  }
  // The arguments are the day's start and the two ends of the time span. Hour 0 is included
  // because it ends exactly where the span begins, and hour 3 because the span ends halfway
  // through it.
  EXPECT_EQ(nrt_hours_of_day(kDay2019_001, kDay2019_001 + 3600.0, kDay2019_001 + 3.5 * 3600.0),
            (std::vector<unsigned>{0, 1, 2, 3}));
  // A span wider than the day is clipped to its 24 hours.
  EXPECT_EQ(
      nrt_hours_of_day(kDay2019_001, kDay2019_001 - 86400.0, kDay2019_001 + 10 * 86400.0).size(),
      24u);
  // The span begins half a second after hour 23 ends, so no hour touches it.
  EXPECT_TRUE(
      nrt_hours_of_day(kDay2019_001, kDay2019_001 + 86400.5, kDay2019_001 + 2 * 86400.0).empty());
}

TEST_F(BaseDownloadsTest, NoaaDaysAreStoredEvenOnTheirOwnDay) {
  const std::string obs = realdata_text("rtklib_30400920.05o");
  const std::string dir = "https://noaa.test/corsdata/rinex/2005/092/3040/";
  archive_.serve(dir + "30400920.05o.gz", gzip_of(obs));
  // One hour into the day: unlike the EUREF files, a NOAA file is stored without waiting for its
  // day to end.
  now_ = kDay2005_092 + 3600.0;
  // The fields are year, day of year and two-digit year; the last one gives the 05 in the name
  // 30400920.05o.
  const DayRef day{2005, 92, 5};
  for (int run = 0; run < 2; ++run) {
    const auto text = fetch_noaa_day(services_, "3040", day);
    ASSERT_TRUE(text.ok()) << text.error();
    ASSERT_TRUE(text->has_value());
    EXPECT_EQ(**text, obs);
  }
  EXPECT_EQ(archive_.urls(), std::vector<std::string>{dir + "30400920.05o.gz"});
  EXPECT_EQ(archive_.requests[0].max_body_bytes, kObservationBodyCap);

  // Published only as Compact RINEX: the plain file is asked for on every run.
  const std::string crx = realdata_text("hatanaka/georust_aopr0010.17d");
  const auto expanded = rinex::read_compact_rinex(crx);
  ASSERT_TRUE(expanded.ok()) << expanded.error();
  const std::string aopr = "https://noaa.test/corsdata/rinex/2017/001/aopr/";
  archive_ = FakeArchive();
  // The site is passed as AOPR below but served in lower case, so a match also proves that the
  // name is lowered for the URL.
  archive_.serve(aopr + "aopr0010.17d.gz", gzip_of(crx));
  for (int run = 0; run < 2; ++run) {
    const auto text = fetch_noaa_day(services_, "AOPR", {2017, 1, 17});
    ASSERT_TRUE(text.ok()) << text.error();
    ASSERT_TRUE(text->has_value());
    EXPECT_EQ(**text, *expanded);
  }
  // A 404 is not remembered, so the second run asks for the plain file again and then finds the
  // compact one in the cache: three requests, not four.
  EXPECT_EQ(archive_.urls(),
            (std::vector<std::string>{aopr + "aopr0010.17o.gz", aopr + "aopr0010.17d.gz",
                                      aopr + "aopr0010.17o.gz"}));

  // Neither: nothing. A site that is no archive name asks nothing at all.
  archive_ = FakeArchive();
  const auto none = fetch_noaa_day(services_, "abcd", day);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  EXPECT_EQ(archive_.requests.size(), 2u);
  // A site must have four characters, with no dot, slash or space among them. The text becomes
  // part of a URL and of a cache file name, so anything else is treated as not found before a
  // request is made.
  for (const char* bad : {"../x", "ab/c", "abc", "abcde", "ab c", ""}) {
    SCOPED_TRACE(bad);
    const auto skipped = fetch_noaa_day(services_, bad, day);
    ASSERT_TRUE(skipped.ok());
    EXPECT_FALSE(skipped->has_value());
  }
  EXPECT_EQ(archive_.requests.size(), 2u);
}

// A cached file that fails to decode is dropped and downloaded once more, whereas a bad file
// straight from the archive is an error at once. Without this rule one damaged cache file would
// block its day on every later run.
TEST_F(BaseDownloadsTest, ACachedFileThatDoesNotDecodeIsFetchedOnceMore) {
  const std::string good =
      "     2.11           OBSERVATION DATA    G (GPS)             RINEX VERSION / TYPE\n";
  const std::string gz = gzip_of(good);
  const std::string name = "30400920.05o.gz";
  const std::string url = "https://noaa.test/corsdata/rinex/2005/092/3040/" + name;
  const DayRef day{2005, 92, 5};

  put_in_cache(name, gz.substr(0, gz.size() - 3));  // cut short by an earlier run
  archive_.serve(url, gz);
  auto text = fetch_noaa_day(services_, "3040", day);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text->value(), good);
  EXPECT_EQ(archive_.requests.size(), 1u);
  EXPECT_EQ(cached_text(name), gz);

  // The archive's own copy is bad too: its error, and nothing left in the cache.
  put_in_cache(name, "garbage");
  // Serving the URL again changes the reply but not the log, so the count expected below is two in
  // total.
  archive_.serve(url, "more garbage");
  text = fetch_noaa_day(services_, "3040", day);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "gzip : incorrect header check");
  EXPECT_EQ(archive_.requests.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(cached(name)));

  // A bad download is not kept either, and not asked for twice.
  text = fetch_noaa_day(services_, "3040", day);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(archive_.requests.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(cached(name)));

  // The same when the gzip is whole but what it holds is no Compact RINEX.
  const std::string crx = realdata_text("hatanaka/georust_aopr0010.17d");
  const auto expanded = rinex::read_compact_rinex(crx);
  ASSERT_TRUE(expanded.ok()) << expanded.error();
  archive_ = FakeArchive();
  archive_.serve("https://noaa.test/corsdata/rinex/2017/001/aopr/aopr0010.17d.gz", gzip_of(crx));
  // Gunzip succeeds on this file and only the Compact RINEX reader refuses it, so the retry has to
  // cover the whole decoding and not just the decompression.
  put_in_cache("aopr0010.17d.gz", gzip_of("not a Compact RINEX file\n"));
  text = fetch_noaa_day(services_, "aopr", {2017, 1, 17});
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text->value(), *expanded);
  EXPECT_EQ(archive_.requests.size(), 2u);  // the plain file, then the compact one
  EXPECT_EQ(cached_text("aopr0010.17d.gz"), gzip_of(crx));
}

// An EUREF file name cannot be worked out from the station and day alone, so each fetch reads the
// day's directory listing first and then the file named there.
TEST_F(BaseDownloadsTest, EurefDaysComeThroughTheirListing) {
  const std::string crx = realdata_text("georinex_P43300USA_R_20190012056_17M_15S_MO.crx");
  const auto expanded = rinex::read_compact_rinex3(crx);
  ASSERT_TRUE(expanded.ok()) << expanded.error();
  const std::string dir = "https://euref.test/root_ftp/EUREF/obs/2019/001/";
  const std::string name = "P43300USA_R_20190010000_01D_30S_MO.crx.gz";
  archive_.serve(dir, "<a href=\"" + name + "\">" + name + "</a>\n");
  // The sample covers 17 minutes but is served under the whole day's name; the name decides what
  // is fetched and the content is only expanded.
  archive_.serve(dir + name, gzip_of(crx));
  const DayRef day{2019, 1, 19};

  // The day is not over: downloaded every time, never stored.
  now_ = kDay2019_001 + 7200.0;
  for (int run = 0; run < 2; ++run) {
    const auto text = fetch_euref_day(services_, "p433", day);
    ASSERT_TRUE(text.ok()) << text.error();
    ASSERT_TRUE(text->has_value());
    EXPECT_EQ(**text, *expanded);
  }
  // Two runs, each asking for the listing and the file, make four requests.
  EXPECT_EQ(archive_.requests.size(), 4u);
  EXPECT_EQ(archive_.requests[0].max_body_bytes, kListingBodyCap);
  EXPECT_FALSE(std::filesystem::exists(cached(name)));

  // Over: stored; the listing is still asked for, since the name comes from it.
  now_ = kDay2019_001 + 2 * 86400.0;
  ASSERT_TRUE(fetch_euref_day(services_, "P433", day).ok());
  EXPECT_TRUE(std::filesystem::exists(cached(name)));
  archive_ = FakeArchive();
  // The file is in the cache from the step above, yet the fetch fails, because without the listing
  // its name is not known.
  archive_.serve(dir, {{.failure = "Download failed: server not found"}});
  const auto offline = fetch_euref_day(services_, "P433", day);
  ASSERT_FALSE(offline.ok());
  EXPECT_EQ(offline.error(), "network: Download failed: server not found — " + dir);

  // No listing, or no station in it: nothing.
  archive_ = FakeArchive();
  // WTZR asks for the listing and gets a 404. The other two are no valid station ids and ask
  // nothing, which leaves a single URL in the log.
  for (const char* id : {"WTZR", "P4", "P433/../x"}) {
    const auto none = fetch_euref_day(services_, id, day);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
  }
  EXPECT_EQ(archive_.urls(), std::vector<std::string>{dir});
}

TEST_F(BaseDownloadsTest, NrtHoursListEachDirectoryOncePerRun) {
  const std::string crx = realdata_text("georinex_P43300USA_R_20190012056_17M_15S_MO.crx");
  const auto expanded = rinex::read_compact_rinex3(crx);
  ASSERT_TRUE(expanded.ok()) << expanded.error();
  const std::string base = "https://euref.test/root_ftp/EUREF/nrt/001/";
  const std::string h20 = "P43300USA_R_20190012000_01H_30S_MO.crx.gz";
  const std::string h21 = "P43300USA_S_20190012100_01H_30S_MO.crx.gz";
  archive_.serve(base + "20/", h20);
  archive_.serve(base + "20/" + h20, gzip_of(crx));
  archive_.serve(base + "21/", h21);
  archive_.serve(base + "21/" + h21, gzip_of(crx));
  // Hour 22 has no directory; hour 23 lists another station only.
  archive_.serve(base + "23/", "WTZR00DEU_R_20190012300_01H_30S_MO.crx.gz");
  now_ = kDay2019_001 + 22 * 3600.0;
  // Owned by the caller and passed to each call, so its lifetime sets how long a listing is
  // reused.
  ListingCache listings;
  for (int call = 0; call < 2; ++call) {
    const auto texts =
        fetch_euref_nrt_hours(services_, "P433", {2019, 1, 19}, {20, 21, 22, 23}, listings);
    ASSERT_TRUE(texts.ok()) << texts.error();
    EXPECT_EQ(texts->size(), 2u);
    EXPECT_EQ(texts->front(), *expanded);
  }
  // A missing directory is kept as an empty listing, so the second call does not ask for it again.
  // The hourly files themselves are not cached and are downloaded by both calls.
  EXPECT_EQ(listings.at(base + "22/"), "");
  EXPECT_EQ(archive_.urls(),
            (std::vector<std::string>{base + "20/", base + "20/" + h20, base + "21/",
                                      base + "21/" + h21, base + "22/", base + "23/",
                                      base + "20/" + h20, base + "21/" + h21}));

  // The 500 is retried and the 400 ends the attempts, so the error names the last status. One
  // failed hour fails the whole call, even though hour 21 could still be read.
  archive_.serve(base + "20/" + h20, {{.status = 500}, {.status = 400}});
  const auto failed = fetch_euref_nrt_hours(services_, "P433", {2019, 1, 19}, {20, 21}, listings);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "HTTP 400 — " + base + "20/" + h20);
}

// Three file names are tried in a fixed order and the first one found is used. A 404 moves on to
// the next name; an error does not.
TEST_F(BaseDownloadsTest, BroadcastFilesAreTriedInTheirOrder) {
  const std::string dir = "https://igs.test/root_ftp/IGS/BRDC/2020/136/";
  const DayRef day{2020, 136, 20};
  const auto none = fetch_broadcast_day(services_, day);
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_FALSE(none->has_value());
  EXPECT_EQ(archive_.urls(),
            (std::vector<std::string>{dir + "BRDC00IGS_R_20201360000_01D_MN.rnx.gz",
                                      dir + "BRDC00WRD_S_20201360000_01D_MN.rnx.gz",
                                      dir + "BRDC00WRD_R_20201360000_01D_MN.rnx.gz"}));
  EXPECT_EQ(archive_.requests[0].max_body_bytes, kNavigationBodyCap);

  // The first file found is read and, its day being over, kept; a cached copy the reader
  // refuses is fetched again.
  const std::string nav = realdata_text("georinex_demo_nav3.17n");
  const auto expected = rinex::read_rinex_navigation(nav);
  ASSERT_TRUE(expected.ok()) << expected.error();
  // The loop below dereferences begin() on tables compared with this one, so an empty sample must
  // stop the test here.
  ASSERT_FALSE(expected->empty());
  const std::string wrd = "BRDC00WRD_S_20201360000_01D_MN.rnx.gz";
  archive_ = FakeArchive();
  archive_.serve(dir + wrd, gzip_of(nav));
  put_in_cache(wrd, gzip_of("not a navigation file\n"));
  // 1589500800 is the start of day 136 of 2020, 15 May 00:00 UTC. Two days later that day is
  // complete, so the cache is both read and written.
  now_ = 1589500800.0 + 2 * 86400.0;  // 2020-05-17, the day after
  for (int run = 0; run < 2; ++run) {
    const auto table = fetch_broadcast_day(services_, day);
    ASSERT_TRUE(table.ok()) << table.error();
    ASSERT_TRUE(table->has_value());
    EXPECT_EQ((*table)->size(), expected->size());
    EXPECT_EQ((*table)->begin()->second.size(), expected->begin()->second.size());
  }
  // The first run asks for the IGS file, then replaces the refused cached WRD copy. The second
  // asks for the IGS file again, since its 404 was not kept, and takes WRD from the cache.
  EXPECT_EQ(archive_.urls(),
            (std::vector<std::string>{dir + "BRDC00IGS_R_20201360000_01D_MN.rnx.gz", dir + wrd,
                                      dir + "BRDC00IGS_R_20201360000_01D_MN.rnx.gz"}));
  EXPECT_EQ(cached_text(wrd), gzip_of(nav));

  // A file found but unreadable ends the search with its error.
  now_ = 1589500800.0 + 3600.0;  // within the day: the cache is left alone
  archive_ = FakeArchive();
  archive_.serve(dir + "BRDC00WRD_S_20201360000_01D_MN.rnx.gz", "not gzip");
  // A good copy of this file is still in the cache from the step above. Getting the archive's
  // error instead shows that the cache is not read before the day is over.
  const auto bad = fetch_broadcast_day(services_, day);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "gzip : incorrect header check");
  // The IGS and WRD_S files were asked for, and WRD_R was not.
  EXPECT_EQ(archive_.requests.size(), 2u);
}

// A coordinate file with a position and a velocity section. The tests below cut or remove parts of
// it by exact text, so its spacing matters.
constexpr const char* kCoordFile = R"(
 ITRF2014 POSITION (EPOCH 2010.0)
 Computed in Apr 2017 using data through gpswk 1933.
     X =  -2689640.514 m     latitude    =  39 08 02.37013 N
     Y =  -4290437.160 m     longitude   = 237 54 58.00143 E
     Z =   3989399.969 m     ellipsoid height =  -10.961   m

 ITRF2014 VELOCITY
 Predicted with HTDP_3.2.5 Apr 2017.
     VX =   -0.0136 m/yr     northward =  -0.0104 m/yr
     VY =    0.0035 m/yr     eastward  =  -0.0138 m/yr
     VZ =   -0.0077 m/yr     upward    =   0.0021 m/yr
)";

// The position section with X, Y and Z is required. The velocity falls back to zero and the epoch
// to 2010.0 when they are absent.
TEST_F(BaseDownloadsTest, CoordinateFilesGiveThePositionAndVelocity) {
  const auto full = read_noaa_coordinates(kCoordFile);
  ASSERT_TRUE(full.ok()) << full.error();
  EXPECT_DOUBLE_EQ(full->x, -2689640.514);
  EXPECT_DOUBLE_EQ(full->y, -4290437.160);
  EXPECT_DOUBLE_EQ(full->z, 3989399.969);
  EXPECT_DOUBLE_EQ(full->vx, -0.0136);
  EXPECT_DOUBLE_EQ(full->vy, 0.0035);
  EXPECT_DOUBLE_EQ(full->vz, -0.0077);
  EXPECT_DOUBLE_EQ(full->epoch, 2010.0);

  std::string text = kCoordFile;
  // Removes the first occurrence of the given text, which must be present: replace() throws when
  // find() returns npos.
  const auto without = [](std::string s, std::string_view what) {
    return s.replace(s.find(what), what.size(), "");
  };
  // Only the velocity heading is removed, so the VX, VY and VZ lines are still there and must be
  // ignored without it. The epoch is accepted at the very end of the text and with a bracket
  // before the number.
  const auto moved = read_noaa_coordinates(
      without(without(text, " ITRF2014 VELOCITY"), "(EPOCH 2010.0)") + "EPOCH ( 2005.5");
  ASSERT_TRUE(moved.ok()) << moved.error();
  EXPECT_EQ(moved->vx, 0.0);
  EXPECT_EQ(moved->vz, 0.0);
  EXPECT_DOUBLE_EQ(moved->epoch, 2005.5);
  // The fallback equals the sample's own epoch, so it is the 2005.5 case above that shows the
  // epoch is really read.
  const auto no_epoch = read_noaa_coordinates(without(text, "(EPOCH 2010.0)"));
  ASSERT_TRUE(no_epoch.ok());
  EXPECT_EQ(no_epoch->epoch, 2010.0);

  struct Case {
    std::string text;
    const char* fr;
    const char* en;
  };
  // The first row keeps the velocity heading, so ITRF2014 alone does not count as the section. The
  // others cut the text just before one coordinate, and the error names the first one missing.
  const Case failures[] = {
      {without(text, "ITRF2014 POSITION"), "section ITRF2014 absente", "ITRF2014 section missing"},
      {text.substr(0, text.find("     X =")), "X absent", "X absent"},
      {text.substr(0, text.find("     Y =")), "Y absent", "Y absent"},
      {text.substr(0, text.find("     Z =")), "Z absent", "Z absent"},
  };
  for (const Case& c : failures) {
    lang_.set(Lang::Fr);
    EXPECT_EQ(read_noaa_coordinates(c.text).error(), c.fr);
    lang_.set(Lang::En);
    EXPECT_EQ(read_noaa_coordinates(c.text).error(), c.en);
  }

  const std::string url = "https://ngs.test/corsdata/coord/coord_14/p123_14.coord.txt";
  archive_.serve(url, kCoordFile);
  const auto fetched = fetch_noaa_coordinates(services_, "P123");
  ASSERT_TRUE(fetched.ok()) << fetched.error();
  EXPECT_DOUBLE_EQ(fetched->z, 3989399.969);
  EXPECT_EQ(archive_.requests[0].max_body_bytes, kSmallBodyCap);
  EXPECT_FALSE(std::filesystem::exists(*services_.cache_dir));  // never cached
  // Unlike the daily files, a missing coordinate file is an error and not an empty result. The
  // first id costs one request, while the second is refused before one is made, giving two in
  // total with the successful fetch.
  for (const char* id : {"zzzz", "../../x"}) {
    const auto missing = fetch_noaa_coordinates(services_, id);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "coord file not found");
  }
  EXPECT_EQ(archive_.requests.size(), 2u);
}

TEST_F(BaseDownloadsTest, NumbersAfterAKey) {
  struct Case {
    const char* text;
    const char* key;
    std::optional<double> value;
  };
  // The key must be followed by an equals sign, and the whole word after it must be a finite
  // number, so 12m and inf give nothing. Characters after the next blank, such as a unit, are
  // ignored.
  const Case cases[] = {
      {"X =  -12.5 m", "X ", -12.5},
      {"X=1", "X", 1.0},
      {"X =\xC2\xA0\t7\xE2\x80\x83m", "X ", 7.0},  // Unicode blanks around the word
      {"X = 1 Y = 2", "Y ", 2.0},
      {"X : 1", "X ", std::nullopt},
      {"X = ", "X ", std::nullopt},
      {"X = abc", "X ", std::nullopt},
      {"X = 12m", "X ", std::nullopt},
      {"X = inf", "X ", std::nullopt},
      {"Y = 1", "X ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_after_key(c.text, c.key), c.value);
  }
}

}  // namespace
}  // namespace vexo::rtk
