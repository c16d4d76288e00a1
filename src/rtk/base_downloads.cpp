/*
 * Fetches the files a base-station solution needs (observations, broadcast ephemerides, station
 * coordinates) over HTTP and turns them into text or parsed tables. The observation and ephemeris
 * functions build an archive name and URL and hand them to fetch_decoded, which reads through the
 * disk cache in fetch_cached_file, downloads with http_get_with_retry and unpacks with
 * gunzip_bytes. A file the archive does not have travels up as an empty optional, apart from
 * errors, so that callers can try another name or skip an hour. A stop request is checked around
 * each HTTP call and comes back as the cancelled error.
 */
#include "rtk/base_downloads.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <filesystem>
#include <span>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "base/read_cancelled.h"
#include "base/unicode.h"
#include "i18n/i18n.h"
#include "net/retry_after.h"
#include "rinex/compact_rinex.h"
#include "rinex/rinex_fields.h"

namespace vexo::rtk {

namespace {

// Counts the first request too, so at most three waits separate the tries.
constexpr int kTries = 4;
constexpr std::uint64_t kMaxRetryAfterSeconds = 30;

Error network_error(std::string_view description, std::string_view url) {
  return Err(is_english() ? fmt::format("network: {} — {}", description, url)
                          : fmt::format("réseau : {} — {}", description, url));
}

Error gzip_error(std::string_view description) {
  return Err(fmt::format("gzip : {}", description));
}

// A readable Retry-After is held between 1 and 30 seconds: 0 gives 1 and 120 gives 30. Without one
// the wait doubles with the zero-based attempt: 1, 2, then 4 seconds.
std::chrono::milliseconds retry_wait(const HttpReply& reply, int attempt) {
  if (const auto header = reply.header("retry-after")) {
    if (const auto seconds = retry_after_seconds(*header)) {
      return std::chrono::seconds(
          static_cast<std::int64_t>(std::clamp<std::uint64_t>(*seconds, 1, kMaxRetryAfterSeconds)));
    }
  }
  return std::chrono::seconds(std::int64_t{1} << attempt);
}

// With no sleep function set, the next try follows at once.
void wait_before_retry(const RtkServices& services, std::chrono::milliseconds duration) {
  if (services.sleep) services.sleep(duration, services.stop);
}

// Downloaded text as UTF-8, each invalid sequence replaced; copied once when already valid.
std::string as_text(const Bytes& bytes) {
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return unicode::is_valid_utf8(view) ? std::string(view) : unicode::to_utf8_lossy(view);
}

// Plain byte arithmetic does not depend on the locale, and bytes of multi-byte characters pass
// unchanged.
char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Identifiers go into URL paths and cache file names: only the archives' own forms pass.
// A NOAA site is four letters or digits, lower case.
std::optional<std::string> noaa_site(std::string_view id) {
  std::string site(id);
  // Case is folded before the check, so "ABCD" is accepted and becomes "abcd", the form used in
  // the URL and the cache name.
  std::transform(site.begin(), site.end(), site.begin(), ascii_lower);
  if (site.size() != 4 || !std::all_of(site.begin(), site.end(), ascii_alnum)) return std::nullopt;
  return site;
}

// An EPN station is four to nine letters or digits (the start of a RINEX 3 long name).
std::optional<std::string> euref_station(std::string_view id) {
  std::string name(id);
  std::transform(name.begin(), name.end(), name.begin(), ascii_upper);
  if (name.size() < 4 || name.size() > 9 || !std::all_of(name.begin(), name.end(), ascii_alnum))
    return std::nullopt;
  return name;
}

// A name the cache may hold: one plain file right in its folder.
bool plain_file_name(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set of refused characters; built from the bare
  // literal, the view would end before it.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// None means that the cache is neither read nor written for this file. fetch_cached_file and
// fetch_decoded both ask here, so the copy that is dropped is the one that was stored.
std::optional<std::filesystem::path> cache_path(const RtkServices& services, bool use_cache,
                                                const std::string& file_name) {
  if (!use_cache || !services.cache_dir || !plain_file_name(file_name)) return std::nullopt;
  return *services.cache_dir / file_name;
}

// Days since 1970-01-01 of a year's day, none when they form no date.
std::optional<std::int64_t> days_since_epoch(std::int32_t year, unsigned day_of_year) {
  const std::int64_t y = year;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (day_of_year < 1 || day_of_year > (leap ? 366u : 365u)) return std::nullopt;
  // Days from 1 January of year 1 (proleptic Gregorian) to 1 January of `y`, then from 1970.
  const std::int64_t p = y - 1;
  // C++ division truncates towards zero, so a negative p is shifted first to round down: p = -1
  // gives (-1 - 3) / 4 = -1, not 0.
  const std::int64_t floor_div4 = p >= 0 ? p / 4 : (p - 3) / 4;
  const std::int64_t floor_div100 = p >= 0 ? p / 100 : (p - 99) / 100;
  const std::int64_t floor_div400 = p >= 0 ? p / 400 : (p - 399) / 400;
  // For 1970, p is 1969: 365 * 1969 = 718685, plus 492 - 19 + 4 leap corrections, makes 719162,
  // which the return line subtracts again to give day 0.
  const std::int64_t days_before_year = 365 * p + floor_div4 - floor_div100 + floor_div400;
  constexpr std::int64_t kDaysBefore1970 = 719162;  // the same count for 1970
  // The range check above guarantees day_of_year >= 1, so the unsigned subtraction cannot wrap.
  return days_before_year - kDaysBefore1970 + (day_of_year - 1);
}

// Fetches and decodes one archive file. Whatever the cache holds under the name that does not
// decode — a download cut short by an earlier run, a disk fault, a bad file from the archive —
// is dropped so it is never read again; when it was the cached copy, the file is fetched once
// more from the network and a second failure is the error.
template <class T, class Decode>
Result<bool> fetch_decoded(const RtkServices& services, bool use_cache, const std::string& url,
                           const std::string& name, std::size_t cap, Decode decode, T& out) {
  // At most two rounds run. The second normally finds the cache entry gone and goes to the
  // network.
  for (int attempt = 0;; ++attempt) {
    auto fetched = fetch_cached_file(services, use_cache, url, name, cap);
    if (!fetched) return std::move(fetched).take_error();
    // False says the archive has no such file; `out` is then left as the caller passed it.
    if (!fetched->has_value()) return false;
    const bool from_cache = (*fetched)->from_cache;
    Result<T> decoded = decode((*fetched)->bytes);
    if (decoded) {
      out = std::move(*decoded);
      return true;
    }
    // This applies to a fresh download as well, because fetch_cached_file stores the bytes before
    // they have been decoded.
    if (const auto path = cache_path(services, use_cache, name)) {
      std::error_code ec;
      // The error_code overload does not throw on a file system error, and a failed removal is
      // ignored.
      std::filesystem::remove(*path, ec);
    }
    // The attempt test ends the loop even when the removal failed and the same bad copy came from
    // the cache again.
    if (!from_cache || attempt > 0) return std::move(decoded).take_error();
  }
}

// The same for a text, none when the archive has no such file.
template <class Decode>
Result<std::optional<std::string>> fetch_decoded_text(const RtkServices& services, bool use_cache,
                                                      const std::string& url,
                                                      const std::string& name, Decode decode) {
  std::string text;
  auto found = fetch_decoded(services, use_cache, url, name, kObservationBodyCap, decode, text);
  if (!found) return std::move(found).take_error();
  if (!*found) return std::optional<std::string>();
  return std::optional<std::string>(std::move(text));
}

Result<std::string> gunzip_text(const Bytes& bytes) {
  auto raw = gunzip_bytes(bytes);
  if (!raw) return std::move(raw).take_error();
  return as_text(*raw);
}

// An error from either step counts as a failed decode, so a file that unpacks well but is not
// readable Compact RINEX is dropped from the cache too.
Result<std::string> gunzip_compact_rinex(const Bytes& bytes) {
  auto text = gunzip_text(bytes);
  if (!text) return text;
  return rinex::read_compact_rinex(*text);
}

Result<std::string> gunzip_compact_rinex3(const Bytes& bytes) {
  auto text = gunzip_text(bytes);
  if (!text) return text;
  return rinex::read_compact_rinex3(*text);
}

// Ties inflateEnd to scope, so that each early return of gunzip_bytes frees zlib's state. Copying
// is disabled because two copies would end the same state twice; `ready` avoids ending one that
// failed to start.
struct InflateStream {
  z_stream z{};
  bool ready = false;
  InflateStream() { ready = inflateInit2(&z, 16 + MAX_WBITS) == Z_OK; }  // gzip only
  ~InflateStream() {
    if (ready) inflateEnd(&z);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
};

}  // namespace

// Three outcomes: a body for a status below 400, an empty optional for 403 and 404, and an error
// for the rest. Transport failures, 429 and 5xx are tried again first; other statuses are final at
// once.
Fetched http_get_with_retry(const RtkServices& services, const std::string& url,
                            std::size_t max_body_bytes, bool allow_plain_http) {
  HttpRequest request{.url = url,
                      .max_body_bytes = max_body_bytes,
                      .allow_plain_http = allow_plain_http,
                      // A day of observations on a slow link takes minutes; a transfer that
                      // stops moving is given up far sooner.
                      .timeout_s = 600.0,
                      .stall_timeout_s = 30.0};
  // NTRIP 1 casters give their source table to clients that name themselves so.
  if (allow_plain_http) request.user_agent = "NTRIP VexoViewer";
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (services.stop.stop_requested()) return read_cancelled();
    auto reply = services.http(request, services.stop);
    // Checked before the reply is looked at, so a request that failed because of the stop is
    // reported as cancelled and not as a network error.
    if (services.stop.stop_requested()) return read_cancelled();
    const bool last = attempt + 1 == kTries;
    if (!reply) {
      // The same address would send the same body again.
      if (is_reply_too_large(reply.error()) || last) return network_error(reply.error(), url);
      // Waits 500 ms, 1 s and 2 s after the first, second and third failure, half of what a busy
      // server gets without a Retry-After.
      wait_before_retry(services, std::chrono::milliseconds(500) * (1 << attempt));
      continue;
    }
    const long status = reply->status;
    if (status < 400) return std::optional<Bytes>(std::move(reply->body));
    // A refusal counts as absence, which lets callers go on to the next file name instead of
    // failing.
    if (status == 403 || status == 404) return std::optional<Bytes>{};
    if ((status == 429 || status >= 500) && !last) {
      wait_before_retry(services, retry_wait(*reply, attempt));
      continue;
    }
    // Reached by 429 and 5xx on the last try, and by the remaining 4xx codes on the first.
    return Err(fmt::format("HTTP {} — {}", status, url));
  }
  return read_cancelled();  // not reached: the last try always returns
}

Result<std::optional<CachedBody>> fetch_cached_file(const RtkServices& services, bool use_cache,
                                                    const std::string& url,
                                                    const std::string& file_name,
                                                    std::size_t max_body_bytes) {
  // Without this check a stopped job would still be served from the cache, where no HTTP call
  // notices the stop.
  if (services.stop.stop_requested()) return read_cancelled();
  const auto path = cache_path(services, use_cache, file_name);
  if (path) {
    // An empty, unreadable or oversized copy is downloaded again.
    auto cached = read_file_bytes_at_most(*path, max_body_bytes);
    if (cached && !cached->empty())
      return std::optional<CachedBody>(CachedBody{std::move(*cached), true});
  }
  auto body = http_get_with_retry(services, url, max_body_bytes);
  if (!body) return std::move(body).take_error();
  // Absence is not recorded on disk, so a file published later is found by the next call.
  if (!body->has_value()) return std::optional<CachedBody>{};
  if (path) {
    // A cache that cannot be written costs only a later download.
    std::error_code ec;
    std::filesystem::create_directories(*services.cache_dir, ec);
    (void)write_file_atomic(*path, std::span<const std::uint8_t>(**body));
  }
  // The cache write above reads the body through a span, so it has to come before this move.
  return std::optional<CachedBody>(CachedBody{std::move(**body), false});
}

// Inflates one gzip member into a buffer that doubles as needed up to max_output. Output beyond
// that limit is an error, not a truncated result.
Result<Bytes> gunzip_bytes(const Bytes& bytes, std::size_t max_output) {
  InflateStream stream;
  if (!stream.ready) return gzip_error("out of memory");
  z_stream& z = stream.z;
  // Starts at four times the input, at least 64 bytes and at most the cap: 100 compressed bytes
  // get 400, 10 get 64.
  Bytes out(std::min(max_output, std::max<std::size_t>(bytes.size() * 4, 64)));
  std::size_t consumed = 0;
  std::size_t produced = 0;
  std::uint8_t probe = 0;  // one byte past a full cap tells whether more output follows
  while (true) {
    if (z.avail_in == 0 && consumed < bytes.size()) {
      // zlib counts input in a uInt, so a larger buffer is handed over in pieces; `consumed`
      // counts the bytes handed over, not those already inflated.
      const std::size_t chunk = std::min<std::size_t>(bytes.size() - consumed, UINT_MAX);
      // zlib's next_in is not const by default, but inflate does not write through it.
      z.next_in = const_cast<Bytef*>(bytes.data() + consumed);
      z.avail_in = static_cast<uInt>(chunk);
      consumed += chunk;
    }
    bool probing = false;
    if (produced == out.size() && out.size() < max_output) {
      out.resize(std::min(max_output, std::max<std::size_t>(out.size() * 2, 64)));
    }
    if (produced < out.size()) {
      z.next_out = out.data() + produced;
      z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, UINT_MAX));
    } else {
      // The buffer is full at the cap, yet the stream may still have its end to read. With one
      // spare byte to write to, inflate either reaches the end, and the exact fit is accepted, or
      // writes the byte and proves the data too long.
      probing = true;
      z.next_out = &probe;
      z.avail_out = 1;
    }
    const uInt before = z.avail_out;
    const int r = inflate(&z, Z_NO_FLUSH);
    const std::size_t written = before - z.avail_out;
    if (probing && written > 0) {
      return gzip_error(fmt::format("decompressed data over {} MiB", max_output >> 20));
    }
    if (!probing) produced += written;
    if (r == Z_STREAM_END) break;  // the first member only; what follows is not read
    if (r == Z_OK) continue;
    // Z_BUF_ERROR means that no progress was possible. With all input handed over and used, the
    // data was cut short; empty input ends here as well.
    if (r == Z_BUF_ERROR && z.avail_in == 0 && consumed == bytes.size())
      return gzip_error("unexpected end of data");
    if (r == Z_BUF_ERROR) continue;
    // zlib leaves msg null for some failures, such as a lack of memory.
    return gzip_error(z.msg != nullptr ? z.msg : "invalid data");
  }
  // The buffer was sized ahead of the data, so the unused tail is cut off.
  out.resize(produced);
  return out;
}

// Looks for the suffix and checks the 11 characters before it: a nine-character station name, then
// "_R" or "_S". The id needs to match only the start of the station name, so "ABCD" finds
// "ABCD00XYZ_R" plus the suffix. The first match in listing order is returned.
std::optional<std::string> find_listing_file_name(std::string_view listing, std::string_view id,
                                                  std::string_view suffix) {
  // An empty suffix would keep the search at the same position for ever, and an id over nine
  // characters would make the comparison below read past the station name.
  if (suffix.empty() || id.size() > 9) return std::nullopt;
  for (std::size_t p = listing.find(suffix); p != std::string_view::npos;
       p = listing.find(suffix, p + suffix.size())) {
    // Too close to the start to hold a full name; p - 11 would wrap around.
    if (p < 11) continue;
    const std::string_view candidate = listing.substr(p - 11, 11);
    // Letters and digits, then "_R" or "_S": ASCII bytes, so whole characters.
    const std::string_view station = candidate.substr(0, 9);
    if (!std::all_of(station.begin(), station.end(), ascii_alnum)) continue;
    if (candidate[9] != '_' || (candidate[10] != 'R' && candidate[10] != 'S')) continue;
    // Compares just id.size() characters, which makes this a prefix match, with case ignored.
    const bool matches = std::equal(id.begin(), id.end(), station.begin(), [](char a, char b) {
      return ascii_upper(a) == ascii_upper(b);
    });
    if (matches) return std::string(candidate) + std::string(suffix);
  }
  return std::nullopt;
}

// Decides whether a day's files may be cached: until the day is over, the archive's copy can still
// change. Day 2 of 1970 counts as complete once now exceeds 86400 + 86400 = 172800. Without a
// clock, now is 0 and a day from 1970 on counts as unfinished.
bool is_day_complete(const RtkServices& services, std::int32_t year, unsigned day_of_year) {
  const double now = services.now ? services.now() : 0.0;
  const std::int64_t days = days_since_epoch(year, day_of_year).value_or(0);
  return now > static_cast<double>(days * 86400 + 86400);
}

// Lists the hours that touch the window, both ends included. With t0 and t1 at 3600 and 5000
// seconds into the day the result is 0 and 1: hour 0 is kept because it ends exactly at t0.
std::vector<unsigned> nrt_hours_of_day(double day_start_utc, double t0, double t1) {
  std::vector<unsigned> hours;
  for (unsigned h = 0; h < 24; ++h) {
    if (t0 <= day_start_utc + (h + 1) * 3600.0 && day_start_utc + h * 3600.0 <= t1)
      hours.push_back(h);
  }
  return hours;
}

Result<std::optional<std::string>> fetch_noaa_day(const RtkServices& services, std::string_view id,
                                                  const DayRef& day) {
  const auto site = noaa_site(id);
  // An id of the wrong form is treated like a station without data, and no request is sent.
  if (!site) return std::optional<std::string>{};
  const std::string directory = services.addresses.noaa_cors_archive +
                                fmt::format("/rinex/{}/{:03}/{}", day.year, day.day_of_year, *site);
  // The RINEX 2 file first; the Compact RINEX one only when the archive has no other.
  const std::string obs_name = fmt::format("{}{:03}0.{:02}o.gz", *site, day.day_of_year, day.yy);
  // For site abcd, day 5 and yy 24 the name is abcd0050.24o.gz; the Compact RINEX name below
  // differs only in its "d".
  auto obs = fetch_decoded_text(services, true, directory + "/" + obs_name, obs_name, gunzip_text);
  // An error is returned here too, so the second name is tried only when the first is absent.
  if (!obs || obs->has_value()) return obs;
  const std::string crx_name = fmt::format("{}{:03}0.{:02}d.gz", *site, day.day_of_year, day.yy);
  return fetch_decoded_text(services, true, directory + "/" + crx_name, crx_name,
                            gunzip_compact_rinex);
}

// The id may be just the start of the station's long name, so the file name cannot be built
// directly. The day's directory listing is fetched first and searched for it.
Result<std::optional<std::string>> fetch_euref_day(const RtkServices& services, std::string_view id,
                                                   const DayRef& day) {
  const auto station = euref_station(id);
  if (!station) return std::optional<std::string>{};
  const std::string directory =
      services.addresses.euref_archive +
      fmt::format("/root_ftp/EUREF/obs/{}/{:03}/", day.year, day.day_of_year);
  auto listing = http_get_with_retry(services, directory, kListingBodyCap);
  if (!listing) return std::move(listing).take_error();
  if (!listing->has_value()) return std::optional<std::string>{};
  const std::string suffix =
      fmt::format("_{}{:03}0000_01D_30S_MO.crx.gz", day.year, day.day_of_year);
  const auto name = find_listing_file_name(as_text(**listing), *station, suffix);
  if (!name) return std::optional<std::string>{};
  // A file of an unfinished day bypasses the cache in both directions; otherwise a partial copy
  // could be served after the day has ended.
  return fetch_decoded_text(services, is_day_complete(services, day.year, day.day_of_year),
                            directory + *name, *name, gunzip_compact_rinex3);
}

// Returns one text per hour found, in the order of `hours`. Hours without a file are skipped,
// while an error discards the texts already gathered.
Result<std::vector<std::string>> fetch_euref_nrt_hours(const RtkServices& services,
                                                       std::string_view id, const DayRef& day,
                                                       const std::vector<unsigned>& hours,
                                                       ListingCache& listing_cache) {
  std::vector<std::string> texts;
  const auto station = euref_station(id);
  if (!station) return texts;
  const bool complete = is_day_complete(services, day.year, day.day_of_year);
  for (const unsigned h : hours) {
    const std::string directory =
        services.addresses.euref_archive +
        fmt::format("/root_ftp/EUREF/nrt/{:03}/{:02}/", day.day_of_year, h);
    // The caller's listing_cache saves a second request for the same directory across calls. A
    // missing directory is stored as empty text, which matches no name, so it is not asked for
    // again either; a failed request stores nothing.
    auto listed = listing_cache.find(directory);
    if (listed == listing_cache.end()) {
      auto listing = http_get_with_retry(services, directory, kListingBodyCap);
      if (!listing) return std::move(listing).take_error();
      listed = listing_cache
                   .emplace(directory, listing->has_value() ? as_text(**listing) : std::string())
                   .first;
    }
    // The directory holds no year, so the year in the suffix is what keeps out files of the same
    // day in another year. Hour 5 of day 10 in 2024 gives "_20240100500_01H_30S_MO.crx.gz".
    const std::string suffix =
        fmt::format("_{}{:03}{:02}00_01H_30S_MO.crx.gz", day.year, day.day_of_year, h);
    const auto name = find_listing_file_name(listed->second, *station, suffix);
    if (!name) continue;
    auto text =
        fetch_decoded_text(services, complete, directory + *name, *name, gunzip_compact_rinex3);
    if (!text) return std::move(text).take_error();
    if (text->has_value()) texts.push_back(std::move(**text));
  }
  return texts;
}

// Tries the three names in order and takes the first file that exists. Only absence leads to the
// next name; a download or decoding error ends the search.
Result<std::optional<rinex::EphemerisTable>> fetch_broadcast_day(const RtkServices& services,
                                                                 const DayRef& day) {
  const bool complete = is_day_complete(services, day.year, day.day_of_year);
  constexpr std::array<const char*, 3> kPrefixes = {"BRDC00IGS_R", "BRDC00WRD_S", "BRDC00WRD_R"};
  for (const char* prefix : kPrefixes) {
    const std::string name =
        fmt::format("{}_{}{:03}0000_01D_MN.rnx.gz", prefix, day.year, day.day_of_year);
    const std::string url =
        services.addresses.igs_broadcast_archive +
        fmt::format("/root_ftp/IGS/BRDC/{}/{:03}/{}", day.year, day.day_of_year, name);
    rinex::EphemerisTable table;
    auto found = fetch_decoded(
        services, complete, url, name, kNavigationBodyCap,
        [](const Bytes& bytes) -> Result<rinex::EphemerisTable> {
          // Parsing is part of the decode step, so a navigation file that unpacks but cannot be
          // read is also dropped from the cache and, if it came from there, fetched again.
          auto text = gunzip_text(bytes);
          if (!text) return std::move(text).take_error();
          return rinex::read_rinex_navigation(*text);
        },
        table);
    if (!found) return std::move(found).take_error();
    if (*found) return std::optional<rinex::EphemerisTable>(std::move(table));
  }
  return std::optional<rinex::EphemerisTable>{};
}

Result<StationCoordinates> fetch_noaa_coordinates(const RtkServices& services,
                                                  std::string_view id) {
  // Shared by an id of the wrong form and a file the server does not have, so both give the same
  // message.
  const auto not_found = [] {
    return Err(translate("fichier coord introuvable", "coord file not found"));
  };
  const auto site = noaa_site(id);
  if (!site) return not_found();
  const std::string url = services.addresses.ngs_coordinates +
                          fmt::format("/corsdata/coord/coord_14/{}_14.coord.txt", *site);
  auto body = http_get_with_retry(services, url, kSmallBodyCap);
  if (!body) return std::move(body).take_error();
  if (!body->has_value()) return not_found();
  return read_noaa_coordinates(as_text(**body));
}

// The three position values are required; the epoch falls back to 2010.0 and each velocity
// component to 0.
Result<StationCoordinates> read_noaa_coordinates(std::string_view text) {
  const std::size_t position = text.find("ITRF2014 POSITION");
  if (position == std::string_view::npos)
    return Err(translate("section ITRF2014 absente", "ITRF2014 section missing"));
  // Starting at this heading keeps values from earlier sections of the text out of the search.
  const std::string_view r = text.substr(position);
  StationCoordinates c;
  c.epoch = 2010.0;
  if (const std::size_t at = r.find("EPOCH"); at != std::string_view::npos) {
    // Steps over "EPOCH", then blanks and an opening bracket, and takes the digits and dots that
    // follow: "EPOCH (2010.0)" gives 2010.0. If they do not parse, the default stays.
    std::size_t i = at + 5;
    while (i < r.size() && (r[i] == ' ' || r[i] == '\t' || r[i] == '(')) ++i;
    std::size_t end = i;
    while (end < r.size() && ((r[end] >= '0' && r[end] <= '9') || r[end] == '.')) ++end;
    if (const auto epoch = rinex::parse_number(r.substr(i, end - i))) c.epoch = *epoch;
  }
  // "X " also occurs inside "VX ", and likewise for Y and Z. The first match counts, so the
  // position values must stand before the velocity values.
  const std::array<std::pair<const char*, double*>, 3> axes = {
      {{"X ", &c.x}, {"Y ", &c.y}, {"Z ", &c.z}}};
  for (const auto& [key, field] : axes) {
    const auto value = number_after_key(r, key);
    if (!value) return Err(fmt::format("{} absent", key[0]));
    *field = *value;
  }
  const std::size_t velocity = text.find("ITRF2014 VELOCITY");
  // With no velocity section the view is empty, the lookups below find nothing and the station is
  // taken as not moving.
  const std::string_view v =
      velocity == std::string_view::npos ? std::string_view() : text.substr(velocity);
  c.vx = number_after_key(v, "VX ").value_or(0.0);
  c.vy = number_after_key(v, "VY ").value_or(0.0);
  c.vz = number_after_key(v, "VZ ").value_or(0.0);
  return c;
}

// Finds the key, then the next "=", and parses the piece up to the following white space: with key
// "X ", the text "X = -12.5 m" gives -12.5. A missing key, "=" or piece gives none.
std::optional<double> number_after_key(std::string_view text, std::string_view key) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t equals = text.find('=', at + key.size());
  if (equals == std::string_view::npos) return std::nullopt;
  std::size_t start = equals + 1;
  while (start < text.size()) {
    std::size_t next = start;
    // decode_utf8 moves `next` past one whole character, so `start` does not land inside a
    // multi-byte one.
    if (!unicode::is_white_space(unicode::decode_utf8(text, next))) break;
    start = next;
  }
  std::size_t end = start;
  while (end < text.size()) {
    std::size_t next = end;
    if (unicode::is_white_space(unicode::decode_utf8(text, next))) break;
    end = next;
  }
  if (end == start) return std::nullopt;
  return rinex::parse_number(text.substr(start, end - start));
}

}  // namespace vexo::rtk
