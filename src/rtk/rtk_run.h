#pragma once
// One base correction of a session: the chosen base's observations for every UTC day the
// session touches (nearby bases when it has too little), the broadcast ephemerides, the
// base's reference position, its single-point solution and the smoothed error series. Runs
// to completion on a worker thread, reporting progress lines as it goes.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/message_job.h"
#include "base/result.h"
#include "rtk/base_catalogue.h"
#include "rtk/base_error_series.h"
#include "rtk/rtk_services.h"

namespace vexo::rtk {

struct RtkRequest {
  double session_epoch = 0;  // UTC seconds since 1970 of the session's time zero
  double t_first = 0;        // session seconds of the first and last position sample
  double t_last = 0;
  double smoothing_s = 120;
  bool absolute = true;
};

// The smoothed base error (UTC times, metres east/north/up of the base) and its summary, with
// the base actually used.
struct RtkResult : BaseErrorSeries {
  std::string base_id;
  std::vector<std::string> notes;
  std::string network_label;
  double distance_km = 0;
};

struct RtkProgress {
  std::string text;
};
struct RtkDone {
  RtkResult result;
};
struct RtkFailed {
  std::string text;
};
using RtkMessage = std::variant<RtkProgress, RtkDone, RtkFailed>;

// A line for the window's log; dropped when the window has gone.
void send_progress(Sender<RtkMessage>& sender, std::string text);

Result<RtkResult> run_rtk_session(const BaseStation& chosen,
                                  const std::vector<BaseStation>& nearby,
                                  const RtkRequest& request, Sender<RtkMessage>& progress,
                                  const RtkServices& services);

// The worker's body: the run, then Done or Failed.
void rtk_session_thread(Sender<RtkMessage>& sender, const BaseStation& chosen,
                        const std::vector<BaseStation>& nearby, const RtkRequest& request,
                        const RtkServices& services);

}  // namespace vexo::rtk
