// The download of one driver's session (car data, then location and laps when asked) and the
// worker that downloads each ticked driver in turn.
//
// The fetches are nested, each one's read running the next, and the innermost runs the
// conversion once on every body at hand: a large answer is decoded once on success. Only
// when something failed does each read check its own body with the cheap decoder, so that
// an answer that reads is still stored while a damaged one is refused (and asked again
// from the service when it came from the cache).

#include <fmt/format.h>

#include <array>
#include <optional>

#include "f1/openf1_session.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

enum class OpenF1Part { CarData, Location, Laps };

struct DownloadStep {
  OpenF1Part part;
  std::string address;
};

struct DownloadBodies {
  std::string_view car_data;
  std::optional<std::string_view> location;
  std::optional<std::string_view> laps;
};

// Whether one answer reads on its own, without keeping its rows.
Result<void> check_body(OpenF1Part part, std::string_view body) {
  switch (part) {
    case OpenF1Part::CarData:
      return for_each_openf1_row<CarData>(body, [](const CarData&) {});
    case OpenF1Part::Location:
      return for_each_openf1_row<LocRow>(body, [](const LocRow&) {});
    case OpenF1Part::Laps: {
      auto rows = decode_openf1_list<LapRow>(body);
      if (!rows) return std::move(rows).take_error();
      return Ok();
    }
  }
  return Ok();
}

class DriverDownload {
 public:
  DriverDownload(const OpenF1Service& service, const Session& session, const Driver& driver,
                 std::span<const DownloadStep> steps, std::stop_token stop)
      : service_(service), session_(session), driver_(driver), steps_(steps), stop_(stop) {}

  // The steps from `index` on, with the bodies of the earlier ones at hand.
  Result<DriverLoad> run(std::size_t index) {
    if (index == steps_.size())
      return openf1_driver_load_from_bodies(session_, driver_, bodies_.car_data, bodies_.location,
                                            bodies_.laps);
    const DownloadStep& step = steps_[index];
    std::optional<Result<DriverLoad>> rest;
    auto fetched = openf1_fetch(
        service_, step.address,
        [&](std::string_view body) -> Result<void> {
          keep(step.part, body);
          rest.emplace(run(index + 1));
          if (rest->ok()) return Ok();
          // Quitting: nothing more is worth a decoding pass.
          if (stop_.stop_requested()) return Err(rest->error());
          return check_body(step.part, body);
        },
        stop_);
    if (!fetched) return std::move(fetched).take_error();
    return std::move(*rest);
  }

 private:
  void keep(OpenF1Part part, std::string_view body) {
    switch (part) {
      case OpenF1Part::CarData:
        bodies_.car_data = body;
        break;
      case OpenF1Part::Location:
        bodies_.location = body;
        break;
      case OpenF1Part::Laps:
        bodies_.laps = body;
        break;
    }
  }

  const OpenF1Service& service_;
  const Session& session_;
  const Driver& driver_;
  std::span<const DownloadStep> steps_;
  std::stop_token stop_;
  DownloadBodies bodies_;
};

}  // namespace

Result<DriverLoad> load_openf1_session(const OpenF1Service& service, const Session& session,
                                       const Driver& driver, bool with_location, bool with_laps,
                                       std::stop_token stop) {
  const std::string_view base = service.api_base;
  std::vector<DownloadStep> steps;
  steps.push_back({OpenF1Part::CarData,
                   openf1_car_data_address(base, session.session_key, driver.driver_number)});
  if (with_location)
    steps.push_back({OpenF1Part::Location,
                     openf1_location_address(base, session.session_key, driver.driver_number)});
  if (with_laps)
    steps.push_back(
        {OpenF1Part::Laps, openf1_laps_address(base, session.session_key, driver.driver_number)});
  DriverDownload download(service, session, driver, steps, std::move(stop));
  return download.run(0);
}

void openf1_session_load_thread(Sender<DriverLoadMsg>& out, const OpenF1Service& service,
                                const Session& session, const std::vector<Driver>& drivers,
                                bool with_location, bool with_laps, std::stop_token stop) {
  for (const Driver& driver : drivers) {
    if (stop.stop_requested()) return;
    auto load = load_openf1_session(service, session, driver, with_location, with_laps, stop);
    if (stop.stop_requested()) return;
    if (load) {
      DriverLoaded loaded{std::make_unique<DriverLoad>(std::move(*load))};
      if (!out.send(std::move(loaded))) return;
    } else {
      // An error nobody receives is no reason to stop: the next car is looked at anyway.
      (void)out.send(
          DriverLoadError{fmt::format(fmt::runtime(translate("Voiture {} : {}", "Car {}: {}")),
                                      driver.name_acronym, load.error())});
    }
  }
  (void)out.send(DriverLoadDone{});
}

}  // namespace vexo
