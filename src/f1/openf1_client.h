#pragma once
// Every request to the OpenF1 service: paced (a fixed pause before each request sent),
// retried on rate limiting and server errors as the service asks, and answered from an
// on-disk cache of earlier answers when one is there. Blocking: worker threads only.
//
// The cache keeps one file per request address in "<profile>/.vexoviewer/f1cache", holding
// the body as received. An answer is stored only once it has been read successfully, and
// through a temporary file renamed into place, so a damaged or cut answer is never replayed;
// a stored answer that no longer reads counts as absent and is asked again.
//
// Error texts are ready for the user, in the language in force when they happen, and never
// hold the address or anything of a body.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "f1/openf1_records.h"
#include "json/function_ref.h"

namespace vexo {

// The service's version 1 interface, without a trailing slash: the default of the
// preferences' "openf1_api_base".
inline constexpr std::string_view kOpenF1DefaultApiBase = "https://api.openf1.org/v1";

// The largest answer read: a whole race of one car's samples is a few tens of megabytes.
inline constexpr std::size_t kOpenF1MaxBodyBytes = std::size_t{512} << 20;

// Sleeps for the given time unless the stop is requested first; false when stopped.
using OpenF1Sleep = std::function<bool(std::chrono::milliseconds, std::stop_token)>;

// Told, on the worker, the text the user reads before each wait for a retry
// ("OpenF1 : HTTP 429 — nouvel essai dans 2 s (1/5)…"), and an empty text once it is over.
using OpenF1RetryNote = std::function<void(std::string text)>;

// Where and how requests go. Copied into every worker.
struct OpenF1Service {
  std::string api_base = std::string(kOpenF1DefaultApiBase);
  std::optional<std::filesystem::path> cache_dir;  // none: no cache is read or written
  std::size_t max_body_bytes = kOpenF1MaxBodyBytes;
  OpenF1Sleep sleep;              // empty: the real clock (tests record the waits instead)
  OpenF1RetryNote on_retry_wait;  // empty: the waits go unsaid
};

// The service with the given base address (the default when empty) and the user's cache.
OpenF1Service openf1_service(std::string_view api_base);

// "<profile>/.vexoviewer/f1cache"; none without a profile folder. Not created here.
std::optional<std::filesystem::path> openf1_cache_dir();

// The cache file of an address: the address without the service's base (when it starts
// with it), every byte but ASCII letters and digits made "_" (a character outside ASCII
// one "_" whatever its length), at most 180 bytes, then ".json".
std::string openf1_cache_file_name(std::string_view api_base, std::string_view address);

// Request addresses (query values percent-encoded).
std::string openf1_meetings_address(std::string_view api_base, std::int64_t year);
std::string openf1_sessions_address(std::string_view api_base, std::int64_t meeting_key);
std::string openf1_drivers_address(std::string_view api_base, std::int64_t session_key);
std::string openf1_car_data_address(std::string_view api_base, std::int64_t session_key,
                                    std::int64_t driver_number);
std::string openf1_location_address(std::string_view api_base, std::int64_t session_key,
                                    std::int64_t driver_number);
std::string openf1_laps_address(std::string_view api_base, std::int64_t session_key,
                                std::int64_t driver_number);

// The body for an address: from the cache when a non-empty file is there, else from the
// service after the 350 ms pause, with up to five retries on 429 and 5xx (the Retry-After
// seconds, clamped to 1..60, else 1, 2, 4, 8, 16 s). Nothing is stored here.
struct OpenF1Body {
  std::vector<std::uint8_t> bytes;
  bool from_cache = false;
};
Result<OpenF1Body> openf1_get(const OpenF1Service& service, std::string_view address,
                              std::stop_token stop = {});

// The body of an address read by `read`: a cached body that `read` refuses counts as absent;
// a body from the service is stored in the cache (atomically, failures ignored) only when
// `read` accepted it. The result is `read`'s error or the request's.
Result<void> openf1_fetch(const OpenF1Service& service, std::string_view address,
                          json::FunctionRef<Result<void>(std::string_view body)> read,
                          std::stop_token stop = {});

// The list fetches of the dialog, each the work of one background job: the records in the
// order of the answer, or the request's or the decoding's error text.
Result<std::vector<Meeting>> fetch_openf1_meetings(const OpenF1Service& service,
                                                   const std::string& address,
                                                   std::stop_token stop = {});
Result<std::vector<Session>> fetch_openf1_sessions(const OpenF1Service& service,
                                                   const std::string& address,
                                                   std::stop_token stop = {});
Result<std::vector<Driver>> fetch_openf1_drivers(const OpenF1Service& service,
                                                 const std::string& address,
                                                 std::stop_token stop = {});

}  // namespace vexo
