#pragma once
// The OpenF1 dialog's state, owned by the application state and kept while the window is
// closed: the lists as last received, the choices, the options and the four jobs in flight.
// At most one job of each kind runs: starting one drops the previous (which stops it).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/background_job.h"
#include "base/message_job.h"
#include "f1/openf1_records.h"
#include "f1/openf1_session.h"

namespace vexo {

// The wait for a retry that a request of the dialog's jobs is in, written by its worker and
// shown by the window; empty when none waits.
struct OpenF1RetryNotice {
  std::mutex mutex;
  std::string text;
};

struct OpenF1Dialog {
  bool open = false;
  std::int32_t year = 2024;
  std::vector<Meeting> meetings;  // sorted by date_start
  std::optional<std::size_t> selected_meeting;
  std::vector<Session> sessions;  // in the service's order
  std::optional<std::size_t> selected_session;
  std::vector<Driver> drivers;  // in the service's order
  std::set<std::int64_t> ticked_drivers;
  bool with_location = true;  // "Position (x/y/z)"
  bool with_laps = true;      // "Tours" / "Laps"
  std::optional<BackgroundJob<std::vector<Meeting>>> meetings_rx;
  std::optional<BackgroundJob<std::vector<Session>>> sessions_rx;
  std::optional<BackgroundJob<std::vector<Driver>>> drivers_rx;
  std::optional<MessageJob<DriverLoadMsg>> load_rx;
  // The session the running download delivers to: the loaded session's serial when it
  // started, then that of the session its first car installed. A car that arrives after the
  // user opened or closed another session is dropped.
  std::uint64_t load_session_serial = 0;
  std::string status;
  std::uint64_t cars_loaded = 0;
  // The running or last download's failures, one text per car, kept for its end's status.
  std::vector<std::string> load_errors;
  // The last fetch of each list failed: choosing its Grand Prix or session again asks again.
  bool sessions_failed = false;
  bool drivers_failed = false;
  std::shared_ptr<OpenF1RetryNotice> retry_notice = std::make_shared<OpenF1RetryNotice>();
};

}  // namespace vexo
