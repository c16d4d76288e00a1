#pragma once
// The GPS alignment window's record, kept for the program's life: the start time and the
// position channels it prefilled or the user typed, the last catalogue and run, the options,
// and the two jobs in flight. Each job is tagged with the serial of the session it was
// started for: its answer is taken only while that session is still the loaded one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/background_job.h"
#include "base/message_job.h"
#include "rtk/base_catalogue.h"
#include "rtk/rtk_run.h"
#include "session/rtk/rtk_jobs.h"

namespace vexo {

// Where the prefilled start time came from.
enum class StartTimeSource : std::uint8_t {
  FileClock = 0,    // the session's `epoch_utc`
  OffloadHint = 1,  // its `epoch_hint_utc`: a PDS file's offload time, after the session
  NoTime = 2,
};

struct RtkWindowState {
  std::optional<std::size_t> selected;  // row of `bases`
  std::optional<BackgroundJob<rtk::BaseCatalogue>> catalogue_rx;
  std::uint64_t catalogue_serial = 0;
  std::optional<MessageJob<rtk::RtkMessage>> run_rx;
  std::uint64_t run_serial = 0;
  std::string date_text;  // YYYY-MM-DD
  std::string time_text;  // HH:MM:SS, HH:MM accepted
  std::string lat_channel;
  std::string lon_channel;
  std::string alt_channel;  // empty for none
  std::vector<rtk::BaseStation> bases;
  std::vector<std::string> warnings;
  std::vector<std::string> log;
  std::optional<std::string> session_path;
  std::optional<rtk::RtkResult> result;
  std::optional<std::string> error;
  double utc_offset_h = 0.0;
  double smoothing_s = 120.0;
  double run_epoch = 0.0;
  bool absolute = true;
  bool applied = false;
  StartTimeSource time_source = StartTimeSource::NoTime;
  RtkJobStarters jobs = program_rtk_job_starters();
};

}  // namespace vexo
