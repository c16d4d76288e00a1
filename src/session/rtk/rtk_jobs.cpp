/*
 * Prepares the service addresses from the preferences and supplies the functions that start the
 * base search and the correction run. Both starters build their services inside the worker with
 * its stop token, so a stop request reaches them. The search gives one answer, while the run sends
 * messages as it goes.
 */
#include "session/rtk/rtk_jobs.h"

#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "settings/prefs.h"

namespace vexo {

namespace {

// An unset or empty preference leaves the default address in place.
void take_address(std::string& address, const std::optional<std::string>& pref) {
  if (pref && !pref->empty()) address = *pref;
}

}  // namespace

rtk::RtkAddresses rtk_addresses(const UserPrefs& prefs) {
  rtk::RtkAddresses a;
  take_address(a.euref_archive, prefs.rtk_euref_archive);
  take_address(a.noaa_cors_archive, prefs.rtk_noaa_cors_archive);
  take_address(a.igs_broadcast_archive, prefs.rtk_igs_broadcast_archive);
  take_address(a.ngs_coordinates, prefs.rtk_ngs_coordinates);
  take_address(a.epn_station_file, prefs.rtk_epn_station_file);
  take_address(a.noaa_cors_sites, prefs.rtk_noaa_cors_sites);
  take_address(a.ntrip_caster, prefs.rtk_ntrip_caster);
  return a;
}

RtkJobStarters program_rtk_job_starters() {
  RtkJobStarters s;
  s.search = [](const rtk::RtkAddresses& addresses, double lat, double lon) {
    // Everything is captured by value, since the job can outlive the caller's arguments.
    return start_job<rtk::BaseCatalogue>([addresses, lat, lon](std::stop_token stop) {
      return rtk::fetch_base_catalogue(rtk::default_rtk_services(addresses, stop), lat, lon);
    });
  };
  s.run = [](const rtk::RtkAddresses& addresses, rtk::BaseStation base,
             std::vector<rtk::BaseStation> nearby, rtk::RtkRequest request) {
    return start_message_job<rtk::RtkMessage>(
        [addresses, base = std::move(base), nearby = std::move(nearby), request](
            Sender<rtk::RtkMessage>& tx, std::stop_token stop) {
          rtk::rtk_session_thread(tx, base, nearby, request,
                                  rtk::default_rtk_services(addresses, stop));
        });
  };
  return s;
}

}  // namespace vexo
