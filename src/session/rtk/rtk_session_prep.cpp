/*
 * Fills the window's record from a newly shown session and leaves it alone on later calls for the
 * same source path. Channel names are taken by order of preference. The start time comes from the
 * session's own clock if that is plausible, else from the hint, else the fields are left blank.
 */
#include "session/rtk/rtk_session_prep.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "data/dataset.h"
#include "session/rtk/rtk_start_time.h"
#include "session/rtk/rtk_window_state.h"

namespace vexo {

namespace {

// A file clock at or before 2000-01-01 00:00:00 UTC was never set.
constexpr double kTrustedAfter = 946684800.0;
// Beyond 9999-12-31 the date has no four-digit year to be written with.
constexpr double kLastWritable = 253402300799.0;

// The order of the aliases is their priority; an empty name means that none exists.
std::string first_present(const Dataset& ds, std::initializer_list<std::string_view> aliases) {
  for (const std::string_view alias : aliases) {
    if (find_channel_exact(ds, alias)) return std::string(alias);
  }
  return {};
}

// A NaN fails both comparisons and so is refused.
bool trusted(const std::optional<double>& epoch) {
  return epoch && *epoch > kTrustedAfter && *epoch <= kLastWritable;
}

}  // namespace

void prepare_rtk_for_session(RtkWindowState& s, const Dataset& ds) {
  // Without this return, text the user typed would be overwritten at each call.
  if (s.session_path && *s.session_path == ds.source) return;
  s.session_path = ds.source;
  s.bases.clear();
  s.selected.reset();
  s.result.reset();
  s.error.reset();
  s.log.clear();
  s.lat_channel = first_present(ds, {"gps_lat", "GPS_Lat", "fused_lat"});
  s.lon_channel = first_present(ds, {"gps_lng", "GPS_Long", "gps_lon", "GPS_Lon", "fused_lon"});
  s.alt_channel = first_present(ds, {"gps_alt", "GPS_Alt", "altitude"});
  std::optional<double> start;
  if (trusted(ds.epoch_utc)) {
    start = ds.epoch_utc;
    s.time_source = StartTimeSource::FileClock;
  } else if (trusted(ds.epoch_hint_utc)) {
    start = ds.epoch_hint_utc;
    s.time_source = StartTimeSource::OffloadHint;
  } else {
    s.time_source = StartTimeSource::NoTime;
    s.date_text.clear();
    s.time_text.clear();
    return;
  }
  // The fraction is dropped because the fields hold whole seconds: 1700000000.75 becomes
  // 2023-11-14 and 22:13:20.
  const auto whole = static_cast<std::int64_t>(std::trunc(*start));
  s.date_text = utc_date_text(whole);
  s.time_text = utc_time_text(whole);
}

}  // namespace vexo
