#include "f1/openf1_client.h"

namespace vexo {

OpenF1Service openf1_service(std::string_view api_base) {
  OpenF1Service s;
  if (!api_base.empty()) s.api_base = std::string(api_base);
  return s;
}
std::optional<std::filesystem::path> openf1_cache_dir() { return std::nullopt; }
std::string openf1_cache_file_name(std::string_view, std::string_view) { return {}; }
std::string openf1_meetings_address(std::string_view, std::int64_t) { return {}; }
std::string openf1_sessions_address(std::string_view, std::int64_t) { return {}; }
std::string openf1_drivers_address(std::string_view, std::int64_t) { return {}; }
std::string openf1_car_data_address(std::string_view, std::int64_t, std::int64_t) { return {}; }
std::string openf1_location_address(std::string_view, std::int64_t, std::int64_t) { return {}; }
std::string openf1_laps_address(std::string_view, std::int64_t, std::int64_t) { return {}; }
Result<OpenF1Body> openf1_get(const OpenF1Service&, std::string_view, std::stop_token) {
  return Err("not built yet");
}
Result<void> openf1_fetch(const OpenF1Service&, std::string_view,
                          json::FunctionRef<Result<void>(std::string_view)>, std::stop_token) {
  return Err("not built yet");
}
Result<std::vector<Meeting>> fetch_openf1_meetings(const OpenF1Service&, const std::string&,
                                                   std::stop_token) {
  return Err("not built yet");
}
Result<std::vector<Session>> fetch_openf1_sessions(const OpenF1Service&, const std::string&,
                                                   std::stop_token) {
  return Err("not built yet");
}
Result<std::vector<Driver>> fetch_openf1_drivers(const OpenF1Service&, const std::string&,
                                                 std::stop_token) {
  return Err("not built yet");
}

}  // namespace vexo
