#include "rtk/base_catalogue.h"

namespace vexo::rtk {

std::string_view network_display_name(BaseNetwork network) {
  switch (network) {
    case BaseNetwork::Euref:
      return "EUREF/EPN";
    case BaseNetwork::NoaaCors:
      return "NOAA CORS";
    case BaseNetwork::Centipede:
      return "Centipede-RTK";
  }
  return "";
}

Result<std::vector<BaseStation>> parse_epn_ssc(std::string_view) { return Err("not built"); }
Result<std::vector<BaseStation>> parse_ntrip_sourcetable(std::string_view) {
  return Err("not built");
}
Result<NoaaPage> parse_noaa_cors_page(std::string_view) { return Err("not built"); }
Result<BaseCatalogue> fetch_base_catalogue(const RtkServices&, double, double) {
  return Err("not built");
}

}  // namespace vexo::rtk
