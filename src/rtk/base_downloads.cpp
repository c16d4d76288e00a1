#include "rtk/base_downloads.h"

namespace vexo::rtk {

Fetched http_get_with_retry(const RtkServices&, const std::string&, std::size_t, bool) {
  return Err("not built");
}
Fetched fetch_cached_file(const RtkServices&, bool, const std::string&, const std::string&,
                          std::size_t) {
  return Err("not built");
}
Result<Bytes> gunzip_bytes(const Bytes&) { return Err("not built"); }
std::optional<std::string> find_listing_file_name(std::string_view, std::string_view,
                                                  std::string_view) {
  return std::nullopt;
}
bool is_day_complete(const RtkServices&, std::int32_t, unsigned) { return false; }
std::vector<unsigned> nrt_hours_of_day(double, double, double) { return {}; }
Result<std::optional<std::string>> fetch_noaa_day(const RtkServices&, std::string_view,
                                                  const DayRef&) {
  return Err("not built");
}
Result<std::optional<std::string>> fetch_euref_day(const RtkServices&, std::string_view,
                                                   const DayRef&) {
  return Err("not built");
}
Result<std::vector<std::string>> fetch_euref_nrt_hours(const RtkServices&, std::string_view,
                                                       const DayRef&,
                                                       const std::vector<unsigned>&,
                                                       ListingCache&) {
  return Err("not built");
}
Result<std::optional<rinex::EphemerisTable>> fetch_broadcast_day(const RtkServices&,
                                                                 const DayRef&) {
  return Err("not built");
}
Result<StationCoordinates> fetch_noaa_coordinates(const RtkServices&, std::string_view) {
  return Err("not built");
}
Result<StationCoordinates> read_noaa_coordinates(std::string_view) { return Err("not built"); }
std::optional<double> number_after_key(std::string_view, std::string_view) {
  return std::nullopt;
}

}  // namespace vexo::rtk
