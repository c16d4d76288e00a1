#pragma once
// What the window's two buttons read and start: the session's median position, the bases a
// run may fall back on, the rule that enables a run, its request, and the start of each job
// for the session of `serial`.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "rtk/base_catalogue.h"
#include "rtk/rtk_run.h"
#include "rtk/rtk_services.h"

namespace vexo {

struct Dataset;
struct RtkWindowState;

// The median of the finite non-zero raw values of the channel of exactly that name (the
// upper middle value of an even count); none without the channel or such a value.
std::optional<double> channel_median(const Dataset& ds, std::string_view name);

// Every base of the list with archives other than the chosen one, in list order.
std::vector<rtk::BaseStation> nearby_archive_bases(const std::vector<rtk::BaseStation>& bases,
                                                   const rtk::BaseStation& chosen);

// A base with archives is chosen, the start time reads, both position channels exist and no
// run is under way.
bool rtk_run_enabled(const RtkWindowState& state, const Dataset& ds,
                     const std::optional<double>& start);

// The run's request: the first and last finite time of the latitude channel's time base
// (both 0 without one), with the state's options.
rtk::RtkRequest rtk_request_for(const RtkWindowState& state, const Dataset& ds, double start);

// The search around the median position; the error of the last job forgotten.
void start_rtk_search(RtkWindowState& state, const rtk::RtkAddresses& addresses, double lat,
                      double lon, std::uint64_t serial);

// The run on the chosen base from `start`: the last result, error and log forgotten, the
// base's line in the log. Only when `rtk_run_enabled`.
void start_rtk_run(RtkWindowState& state, const Dataset& ds, double start,
                   const rtk::RtkAddresses& addresses, std::uint64_t serial);

}  // namespace vexo
