#pragma once
// What the window takes from its jobs each time it is shown, and the one writing of a
// finished run's corrected channels.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rtk/corrected_channels.h"

namespace vexo {

struct Dataset;
struct RtkWindowState;

// Appends a line; a log grown to 201 lines loses its 100 oldest.
void append_rtk_log(std::vector<std::string>& log, std::string line);

// Never blocks: the catalogue, when it came, replaces the bases and picks the first with
// archives; the run's progress lines go to the log until its end or until nothing more is
// ready. A job started for another session than the one of `serial` is dropped unread: its
// answer belongs to a session no longer loaded. True while a job is still pending.
bool collect_rtk_answers(RtkWindowState& state, std::uint64_t serial);

// The channels of a result not written yet, once: a failure becomes the error and drops the
// result.
std::optional<std::vector<rtk::CorrectedChannel>> apply_rtk_result(RtkWindowState& state,
                                                                   const Dataset& ds);

}  // namespace vexo
