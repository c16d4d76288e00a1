#pragma once
// What the base downloads, the catalogue and the run need of the outside world, in one
// record handed to them: the archive and catalogue addresses (preferences), the download
// cache folder, the HTTP client, the sleeper of the retry waits, the clock and the job's stop
// token. The program passes the real ones; tests pass a local server and a recording sleeper.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "base/result.h"
#include "net/https_client.h"

namespace vexo::rtk {

// Scheme and host (and port) of each public service; the paths are fixed by the code.
struct RtkAddresses {
  std::string euref_archive = "https://igs.bkg.bund.de";
  std::string noaa_cors_archive = "https://geodesy.noaa.gov/corsdata";
  std::string igs_broadcast_archive = "https://igs.bkg.bund.de";
  std::string ngs_coordinates = "https://geodesy.noaa.gov";
  std::string epn_station_file = "https://epncb.oma.be";
  std::string noaa_cors_sites = "https://services2.arcgis.com";
  // Read over plain HTTP on the NTRIP port, as the protocol has it.
  std::string ntrip_caster = "http://caster.centipede.fr:2101";
};

using HttpGetFn = std::function<Result<HttpReply>(const HttpRequest&, std::stop_token)>;
using SleepFn = std::function<void(std::chrono::milliseconds, std::stop_token)>;
using ClockFn = std::function<double()>;  // seconds since 1970 on the system clock, 0 unknown

struct RtkServices {
  RtkAddresses addresses;
  // ".vexo3d_rinex_cache" in the user's profile folder; none: nothing is cached.
  std::optional<std::filesystem::path> cache_dir;
  HttpGetFn http;
  SleepFn sleep;
  ClockFn now;
  std::stop_token stop;
};

// The program's own: https_get, a sleep that ends early on a stop request, the system clock
// and the cache folder in the user's profile.
RtkServices default_rtk_services(RtkAddresses addresses, std::stop_token stop);

}  // namespace vexo::rtk
