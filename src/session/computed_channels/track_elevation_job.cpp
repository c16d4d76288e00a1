#include "session/computed_channels/track_elevation_job.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "base/background_job.h"
#include "data/position_source.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

// Whether two channels pair by index: the same time storage, or both on the session's.
bool same_time_base(const Channel& a, const Channel& b) {
  return (!a.time && !b.time) || a.time.shares_storage_with(b.time);
}

// The channel's value at each of `times`: by index when it shares the time base, else the
// value in force (its last sample at or before the time); `before` ahead of its first sample.
std::vector<double> values_on(const Dataset& ds, const Channel& of, const Channel& on,
                              std::span<const double> times, double before) {
  std::vector<double> out(times.size(), before);
  if (same_time_base(of, on)) {
    const std::size_t n = std::min(times.size(), of.values.size());
    std::copy_n(of.values.begin(), n, out.begin());
    if (n < out.size()) std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), NAN);
    return out;
  }
  const std::span<const double> own = effective_time(ds, of);
  const std::size_t m = std::min(own.size(), of.values.size());
  const std::span<const double> own_times = own.first(m);
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double t = times[k];
    if (!std::isfinite(t)) {
      out[k] = NAN;
      continue;
    }
    const auto after = std::upper_bound(own_times.begin(), own_times.end(), t);
    if (after != own_times.begin())
      out[k] = of.values[static_cast<std::size_t>(after - own_times.begin() - 1)];
  }
  return out;
}

}  // namespace

ElevationService elevation_service_from(const PreferenceState& prefs) {
  return elevation_service(prefs.user.open_meteo_api_base.value_or(std::string()),
                           prefs.user.opentopodata_api_base.value_or(std::string()));
}

std::optional<TrackElevationInput> track_elevation_input(const Dataset& ds,
                                                         ElevationSource source) {
  const auto pair = best_position_channel_indices(ds);
  if (!pair) return std::nullopt;
  const Channel& lat = ds.channels[pair->first];
  const Channel& lon = ds.channels[pair->second];
  TrackElevationInput input;
  input.source = source;
  const std::span<const double> times = effective_time(ds, lat);
  input.times.assign(times.begin(), times.end());
  input.lats.assign(lat.values.begin(), lat.values.end());
  input.lons = values_on(ds, lon, lat, times, NAN);
  if (const auto valid = find_channel(ds, "gps_valid")) {
    // A fix before any validity sample is taken as the session gives it: valid.
    const std::vector<double> flags = values_on(ds, ds.channels[*valid], lat, times, 1.0);
    input.valid.resize(flags.size());
    // NaN is not 0: it counts as valid.
    std::transform(flags.begin(), flags.end(), input.valid.begin(),
                   [](double v) { return static_cast<std::uint8_t>(v != 0.0); });
  } else {
    input.valid.assign(times.size(), 1);
  }
  return input;
}

void start_elevation_fetch(const LoadedSession& loaded, ElevationService service,
                           ElevationSource source, StatusLine& status, ElevationJob& job) {
  if (!loaded.session) return;
  auto input = track_elevation_input(*loaded.session, source);
  if (!input) {
    status.error_text =
        translate("Canaux gps_lat / gps_lng absents.", "Channels gps_lat / gps_lng are missing.");
    return;
  }
  const auto pair = best_position_channel_indices(*loaded.session);
  SharedTime time = loaded.session->channels[pair->first].time;
  status.error_text.reset();
  job.receiver = start_job<ElevationResult>(
      [service = std::move(service), input = std::move(*input),
       time = std::move(time)](std::stop_token stop) mutable -> Result<ElevationResult> {
        auto heights = fetch_track_elevation(service, input, stop);
        if (!heights) return std::move(heights).take_error();
        return ElevationResult{std::move(*heights), std::move(time)};
      });
}

bool poll_elevation_result(LoadedSession& loaded, StatusLine& status, ElevationJob& job) {
  if (!job.receiver) return false;
  auto got = job.receiver->try_receive();
  if (!got.value) {
    if (!got.closed) return true;
    job.receiver.reset();
    return false;
  }
  Result<ElevationResult> result = std::move(*got.value);
  job.receiver.reset();
  if (!result) {
    status.error_text = std::string(translate("Altitude :", "Elevation:")) + " " + result.error();
    return false;
  }
  job.values = std::move(result->values);
  job.time = std::move(result->time);
  // Through the channel step, as every store: a curve already showing "altitude" (from an
  // earlier run) gets the new values, and so do the formulas that read it.
  if (loaded.session && !job.values.empty()) {
    loaded.channel_changes.add(StoreComputedChannel{
        "altitude", Samples(job.values.begin(), job.values.end()), job.time, ""});
  }
  status.error_text.reset();
  return false;
}

}  // namespace vexo
