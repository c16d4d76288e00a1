#pragma once
// One driver's data of one OpenF1 session made into a session the program shows: the car
// data, and on request the location rows and the official laps, each channel on its own
// time base in seconds after the earliest sample (no resampling).
//
//   channel   source            unit
//   speed     CarData.speed     "km/h"
//   throttle  CarData.throttle  "%"
//   brake     CarData.brake     "%"
//   n_gear    CarData.n_gear    none
//   rpm       CarData.rpm       "tr/min"
//   drs       CarData.drs       none
//   pos_x     LocRow.x          none
//   pos_y     LocRow.y          none
//   pos_z     LocRow.z          none
//
// Each channel takes, in the order received, the rows whose date parses and whose field is
// present and later than the channel's last kept sample; a channel without a sample is not
// made. Channels with the same kept rows share one time base.

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "data/dataset.h"
#include "data/file_meta.h"
#include "data/lap.h"
#include "f1/openf1_client.h"
#include "f1/openf1_records.h"

namespace vexo {

// The result for one driver.
struct DriverLoad {
  Dataset dataset;        // source "OpenF1:{session_key}:{driver_number}", epoch = origin
  std::string label;      // "{acronym or #number} — {circuit} {year} {session_name}"
  FileMeta details;       // format "OpenF1"
  std::vector<Lap> laps;  // the official laps; empty when not asked for
};

// What the download sends, in this order: any number of cars and errors, then one end.
struct DriverLoaded {
  std::unique_ptr<DriverLoad> load;
};
struct DriverLoadError {
  std::string text;  // "Voiture {} : {}" / "Car {}: {}"
};
struct DriverLoadDone {};
using DriverLoadMsg = std::variant<DriverLoaded, DriverLoadError, DriverLoadDone>;

// Downloads and converts one driver. Errors: the request's text, the unreadable-answer text,
// "Aucune donnée horodatée pour ce pilote." / "No time-stamped data for this driver.",
// "Aucun canal exploitable pour ce pilote." / "No usable channel for this driver.".
Result<DriverLoad> load_openf1_session(const OpenF1Service& service, const Session& session,
                                       const Driver& driver, bool with_location, bool with_laps,
                                       std::stop_token stop = {});

// The same conversion from answer bodies already at hand (no request): `location` and
// `laps` are ignored when their flag is off.
Result<DriverLoad> openf1_driver_load_from_bodies(const Session& session, const Driver& driver,
                                                  std::string_view car_data,
                                                  std::optional<std::string_view> location,
                                                  std::optional<std::string_view> laps);

// The laps from the official rows: kept when their start parses, sorted by start, each
// ending at the next start (the last at start + duration, or the data end), cut to the data
// end, numbered from the row (0 or absent gives 1), and dropped when empty.
std::vector<Lap> build_openf1_laps(std::span<const LapRow> rows, double origin, double end);

// The download's worker: each driver in order, a car or an error sent for each, then the
// end. Stops at once when a car cannot be delivered (the receiver was dropped) or a stop is
// requested.
void openf1_session_load_thread(Sender<DriverLoadMsg>& out, const OpenF1Service& service,
                                const Session& session, const std::vector<Driver>& drivers,
                                bool with_location, bool with_laps, std::stop_token stop = {});

}  // namespace vexo
