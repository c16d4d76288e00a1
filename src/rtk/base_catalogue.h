#pragma once
// The permanent GNSS base stations near a session, from three public sources in turn: the
// EPN station coordinate file, the NOAA CORS site list and an NTRIP caster's source table.
// A failing source becomes a warning; only when none yields a station does the query fail.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "rtk/rtk_services.h"
#include "rtk/station_coordinates.h"

namespace vexo::rtk {

enum class BaseNetwork : std::uint8_t { Euref = 0, NoaaCors = 1, Centipede = 2 };

// "EUREF/EPN", "NOAA CORS", "Centipede-RTK".
std::string_view network_display_name(BaseNetwork network);

struct BaseStation {
  std::optional<StationCoordinates> coords;  // EPN stations only
  std::string id;
  std::string info;
  double lat = 0;  // degrees
  double lon = 0;
  double distance_km = 0;
  bool has_archive = false;
  BaseNetwork network = BaseNetwork::Euref;
};

struct BaseCatalogue {
  std::vector<BaseStation> bases;     // ascending distance
  std::vector<std::string> warnings;  // one per failed source, in source order
};

// The three answers read into stations (outside bytes, read strictly).
Result<std::vector<BaseStation>> parse_epn_ssc(std::string_view text);
Result<std::vector<BaseStation>> parse_ntrip_sourcetable(std::string_view text);
// One ArcGIS page: its stations, how many features it held, and whether more pages follow.
struct NoaaPage {
  std::vector<BaseStation> stations;
  std::size_t feature_count = 0;
  bool exceeded_transfer_limit = false;
};
Result<NoaaPage> parse_noaa_cors_page(std::string_view json_text);

// Measures each station's great-circle distance from the position, orders them nearest first
// and keeps the 12 nearest with archives and the 5 nearest real-time-only ones.
std::vector<BaseStation> rank_base_stations(std::vector<BaseStation> stations, double lat_deg,
                                            double lon_deg);

// Blocking; runs on a worker thread. Returns soon once `services.stop` is requested.
Result<BaseCatalogue> fetch_base_catalogue(const RtkServices& services, double lat_deg,
                                           double lon_deg);

}  // namespace vexo::rtk
