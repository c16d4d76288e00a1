#include "rtk/rtk_services.h"

#include <condition_variable>
#include <mutex>

#include "base/platform.h"

namespace vexo::rtk {

namespace {

// Waits on a condition nobody signals but the stop: a stop request ends the wait at once.
void sleep_until_stopped(std::chrono::milliseconds duration, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, duration, [] { return false; });
}

double system_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

RtkServices default_rtk_services(RtkAddresses addresses, std::stop_token stop) {
  RtkServices s;
  s.addresses = std::move(addresses);
  // Without a profile folder nothing is cached: the working folder is never written into.
  if (const auto profile = platform::user_profile_dir())
    s.cache_dir = *profile / ".vexo3d_rinex_cache";
  s.http = [](const HttpRequest& request, std::stop_token token) {
    return https_get(request, token);
  };
  s.sleep = sleep_until_stopped;
  s.now = system_seconds;
  s.stop = stop;
  return s;
}

}  // namespace vexo::rtk
