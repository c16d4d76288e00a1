#include "f1/openf1_session.h"

namespace vexo {

Result<DriverLoad> load_openf1_session(const OpenF1Service&, const Session&, const Driver&, bool,
                                       bool, std::stop_token) {
  return Err("not built yet");
}
void openf1_session_load_thread(Sender<DriverLoadMsg>&, const OpenF1Service&, const Session&,
                                const std::vector<Driver>&, bool, bool, std::stop_token) {}

}  // namespace vexo
