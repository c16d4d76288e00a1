#pragma once
// How the GPS alignment window's two jobs start, and the public services they speak to as
// the preferences point them.

#include <functional>
#include <vector>

#include "base/background_job.h"
#include "base/message_job.h"
#include "rtk/base_catalogue.h"
#include "rtk/rtk_run.h"
#include "rtk/rtk_services.h"

namespace vexo {

struct UserPrefs;

// How the two jobs start: the program's own (the public services at the preferences'
// addresses) unless a test scripts them.
struct RtkJobStarters {
  std::function<BackgroundJob<rtk::BaseCatalogue>(const rtk::RtkAddresses&, double lat, double lon)>
      search;
  std::function<MessageJob<rtk::RtkMessage>(const rtk::RtkAddresses&, rtk::BaseStation,
                                            std::vector<rtk::BaseStation>, rtk::RtkRequest)>
      run;
};

// The program's own starters: each job builds its services from the addresses and its own
// stop token, on its thread.
RtkJobStarters program_rtk_job_starters();

// Each address the preferences set (and not empty) in place of the service's own.
rtk::RtkAddresses rtk_addresses(const UserPrefs& prefs);

}  // namespace vexo
