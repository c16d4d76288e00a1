#pragma once
// The network and disk side of a base correction: one GET with a bounded retry policy, the
// flat download cache, gzip, the RINEX 3 long names of an archive listing, and the five kinds
// of public data a run fetches. Everything blocks; it runs on the run's worker thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "rinex/rinex_navigation.h"
#include "rtk/rtk_services.h"
#include "rtk/station_coordinates.h"

namespace vexo::rtk {

using Bytes = std::vector<std::uint8_t>;

// One UTC day of a run.
struct DayRef {
  std::int32_t year = 1970;
  unsigned day_of_year = 1;  // 1 to 366
  unsigned yy = 70;          // year mod 100
};

// A body; none when the server answered 403 or 404.
using Fetched = Result<std::optional<Bytes>>;

// Bodies are capped by what they hold: a day of 30 s observations is a few megabytes
// compressed, a listing or a coordinate file far less.
inline constexpr std::size_t kObservationBodyCap = 64u << 20;
inline constexpr std::size_t kNavigationBodyCap = 32u << 20;
inline constexpr std::size_t kListingBodyCap = 16u << 20;
inline constexpr std::size_t kSmallBodyCap = 4u << 20;

// `allow_plain_http` is for the NTRIP caster alone, whose protocol has no TLS.
Fetched http_get_with_retry(const RtkServices& services, const std::string& url,
                            std::size_t max_body_bytes = kSmallBodyCap,
                            bool allow_plain_http = false);

// A body and whether it was the cached copy (no request made): a cached copy that does not
// decode is dropped and fetched again.
struct CachedBody {
  Bytes bytes;
  bool from_cache = false;
};
// Reads the cached copy under `file_name` when caching (and a cache folder) is allowed, else
// downloads and stores the body, written whole or not at all.
Result<std::optional<CachedBody>> fetch_cached_file(const RtkServices& services, bool use_cache,
                                                    const std::string& url,
                                                    const std::string& file_name,
                                                    std::size_t max_body_bytes);

// The first gzip member; more output than the cap is an error.
inline constexpr std::size_t kGunzipOutputCap = 256u << 20;
Result<Bytes> gunzip_bytes(const Bytes& bytes, std::size_t max_output = kGunzipOutputCap);

std::optional<std::string> find_listing_file_name(std::string_view listing, std::string_view id,
                                                  std::string_view suffix);
bool is_day_complete(const RtkServices& services, std::int32_t year, unsigned day_of_year);
std::vector<unsigned> nrt_hours_of_day(double day_start_utc, double t0, double t1);

// Per-run listing texts by directory URL (empty: the directory was not found).
using ListingCache = std::map<std::string, std::string>;

// The day's RINEX observation text; none when the archive has no file for it.
Result<std::optional<std::string>> fetch_noaa_day(const RtkServices& services, std::string_view id,
                                                  const DayRef& day);
Result<std::optional<std::string>> fetch_euref_day(const RtkServices& services, std::string_view id,
                                                   const DayRef& day);
Result<std::vector<std::string>> fetch_euref_nrt_hours(const RtkServices& services,
                                                       std::string_view id, const DayRef& day,
                                                       const std::vector<unsigned>& hours,
                                                       ListingCache& listing_cache);
Result<std::optional<rinex::EphemerisTable>> fetch_broadcast_day(const RtkServices& services,
                                                                 const DayRef& day);
Result<StationCoordinates> fetch_noaa_coordinates(const RtkServices& services, std::string_view id);
// The NGS coordinate file's text read into coordinates (the fetch above without the GET).
Result<StationCoordinates> read_noaa_coordinates(std::string_view text);

std::optional<double> number_after_key(std::string_view text, std::string_view key);

}  // namespace vexo::rtk
