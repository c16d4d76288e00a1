#include "rtk/rtk_run.h"

namespace vexo::rtk {

void send_progress(Sender<RtkMessage>& sender, std::string text) {
  sender.send(RtkProgress{std::move(text)});
}

Result<RtkResult> run_rtk_session(const BaseStation&, const std::vector<BaseStation>&,
                                  const RtkRequest&, Sender<RtkMessage>&, const RtkServices&) {
  return Err("not built");
}

void rtk_session_thread(Sender<RtkMessage>& sender, const BaseStation& chosen,
                        const std::vector<BaseStation>& nearby, const RtkRequest& request,
                        const RtkServices& services) {
  auto result = run_rtk_session(chosen, nearby, request, sender, services);
  if (result) {
    sender.send(RtkDone{std::move(*result)});
  } else {
    sender.send(RtkFailed{result.error()});
  }
}

}  // namespace vexo::rtk
