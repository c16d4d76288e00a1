#pragma once
// GPMF payloads turned into one continuous time series per stream FourCC, the time-stamped
// DISP blobs, and the GPS fixes of the GPS9 or GPS5 series.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "kelo-gpmf/fresh_pages.h"
#include "kelo-gpmf/klv.h"

namespace kelo::gpmf {

// The value of a sample a stream lacks.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct GpmfPayload {
  GpmfDevice device;
  double start_s = 0.0;
  double duration_s = 0.0;
};

// Receiver state of one GPS sample, taken from the GPSF, GPSP and GPSU records of the payload
// that carried it; NaN where the payload had none.
struct GpsQuality {
  double fix;
  double dop;
  double utc;
};

struct GpmfSeries {
  std::string name;
  std::vector<std::string> units;
  // Sized for the extraction to write every element: see SeriesPlan::finish.
  UnwrittenArray<double> times;
  UnwrittenArray<double> values;
  std::optional<std::string> orientation;
  std::uint64_t components = 0;
  FourCC fourcc{};
  bool stmp_timed = false;
  // One per sample when some stream of this FourCC carried GPSF, GPSP or GPSU; else empty.
  UnwrittenArray<GpsQuality> gps_quality;
};

struct TimedEntry {
  std::vector<std::uint8_t> data;
  double time_s = 0.0;
};

struct GpsFix {
  std::optional<double> utc;
  double time = 0.0;
  double lat = 0.0, lon = 0.0, alt = 0.0;
  double speed_2d = 0.0, speed_3d = 0.0;
  double dop = 0.0;
  std::uint8_t fix = 0;
};

struct GpmfTelemetry;

std::vector<GpmfSeries> build_gpmf_series(const std::vector<GpmfPayload>& payloads);
void collect_disp_entries(const KlvRecord& devc, double start_s, double duration_s,
                          std::vector<TimedEntry>& out);
const GpmfSeries* find_gpmf_stream(const GpmfTelemetry& t, const FourCC& f);
const std::vector<std::uint8_t>* timed_entry_at(const std::vector<TimedEntry>& entries, double t);
std::optional<std::vector<GpsFix>> gpmf_gps_fixes(const GpmfTelemetry& t);
std::vector<GpsFix> gps_fixes_from_series(const GpmfSeries& s);

}  // namespace kelo::gpmf
