#include "rtk/rtk_services.h"

namespace vexo::rtk {

RtkServices default_rtk_services(RtkAddresses addresses, std::stop_token stop) {
  RtkServices s;
  s.addresses = std::move(addresses);
  s.stop = stop;
  return s;
}

}  // namespace vexo::rtk
