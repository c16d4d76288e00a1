#pragma once
// The GPS alignment window's body: the session's start time and position channels, the base
// search and its table, the options, the run and its log, and the summary of the last run.
// It reads the session and returns what a finished run asks to store; the frame's channel
// step stores it.

#include <cstdint>
#include <optional>
#include <vector>

#include "rtk/corrected_channels.h"
#include "rtk/rtk_services.h"

namespace vexo {

struct Dataset;
struct RtkWindowState;

// What the window reads of the frame.
struct RtkWindowContext {
  const Dataset& session;
  std::uint64_t session_serial;        // the loaded session's: the jobs are tagged with it
  const rtk::RtkAddresses& addresses;  // as the preferences point them
};

// The channels a run's result gave this frame, to be stored in the session; none otherwise.
std::optional<std::vector<rtk::CorrectedChannel>> show_rtk_window(RtkWindowState& state,
                                                                  const RtkWindowContext& frame);

}  // namespace vexo
