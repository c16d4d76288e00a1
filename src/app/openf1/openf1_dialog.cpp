#include "app/openf1/openf1_dialog.h"

// Each frame, while the window is open: copies of the dialog's lists and choices are drawn,
// the choices are written back, and the first change that applies starts the next fetch
// (the year → the Grands Prix; else the Grand Prix → its sessions; else the session → its
// drivers); then a download asked for starts. Every frame, open or not, the fetches that
// answered fill their lists and the download's cars are delivered.

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "VexoFramework/context.h"
#include "app/openf1/openf1_window.h"
#include "i18n/i18n.h"
#include "i18n/job_failure_text.h"

namespace vexo {

namespace {

OpenF1WindowIo window_copies(const OpenF1Dialog& d) {
  OpenF1WindowIo io;
  io.year = d.year;
  io.selected_meeting = d.selected_meeting;
  io.meeting_labels.reserve(d.meetings.size());
  for (const Meeting& m : d.meetings) io.meeting_labels.push_back(m.meeting_name);
  io.selected_session = d.selected_session;
  io.session_labels.reserve(d.sessions.size());
  for (const Session& s : d.sessions) io.session_labels.push_back(s.session_name);
  io.drivers.reserve(d.drivers.size());
  for (const Driver& driver : d.drivers) {
    io.drivers.push_back(OpenF1DriverEntry{
        .label =
            fmt::format("{}  {} — {}", driver.driver_number, driver.name_acronym, driver.team_name),
        .number = driver.driver_number,
        .colour = parse_team_colour(driver.team_colour)});
  }
  io.ticked_drivers = d.ticked_drivers;
  io.with_location = d.with_location;
  io.with_laps = d.with_laps;
  io.busy = d.meetings_rx || d.sessions_rx || d.drivers_rx;
  io.loading = d.load_rx.has_value();
  io.status = d.status;
  {
    const std::lock_guard lock(d.retry_notice->mutex);
    if (!d.retry_notice->text.empty()) {
      if (!io.status.empty()) io.status += '\n';
      io.status += d.retry_notice->text;
    }
  }
  io.open = true;
  return io;
}

// A list fetch on its own worker: `fetch` of the address on a copy of the service.
template <typename T>
BackgroundJob<std::vector<T>> start_list_fetch(OpenF1Service service, std::string address,
                                               Result<std::vector<T>> (*fetch)(const OpenF1Service&,
                                                                               const std::string&,
                                                                               std::stop_token)) {
  return start_job<std::vector<T>>(
      [service = std::move(service), address = std::move(address), fetch](std::stop_token stop) {
        return fetch(service, address, stop);
      });
}

// Changing a choice discards what followed from it: the later lists, choices and ticks, and
// the fetches on their way for them.
void discard_drivers(OpenF1Dialog& d) {
  d.drivers.clear();
  d.ticked_drivers.clear();
}
void discard_sessions(OpenF1Dialog& d) {
  d.sessions.clear();
  d.selected_session.reset();
  d.drivers_rx.reset();
  discard_drivers(d);
}

void start_sessions_fetch(OpenF1Dialog& d, const PreferenceState& prefs, std::size_t meeting) {
  discard_sessions(d);
  d.sessions_failed = false;
  d.status = translate("Chargement des sessions…", "Loading sessions…");
  OpenF1Service service = openf1_service_of(prefs, d);
  std::string address = openf1_sessions_address(service.api_base, d.meetings[meeting].meeting_key);
  d.sessions_rx = start_list_fetch(std::move(service), std::move(address), &fetch_openf1_sessions);
}

void start_drivers_fetch(OpenF1Dialog& d, const PreferenceState& prefs, std::size_t session) {
  discard_drivers(d);
  d.drivers_failed = false;
  d.status = translate("Chargement des pilotes…", "Loading drivers…");
  OpenF1Service service = openf1_service_of(prefs, d);
  std::string address = openf1_drivers_address(service.api_base, d.sessions[session].session_key);
  d.drivers_rx = start_list_fetch(std::move(service), std::move(address), &fetch_openf1_drivers);
}

void start_download(OpenF1Dialog& d, const PreferenceState& prefs, std::uint64_t session_serial) {
  if (!d.selected_session || *d.selected_session >= d.sessions.size()) return;
  Session session = d.sessions[*d.selected_session];
  std::vector<Driver> drivers;
  for (const Driver& driver : d.drivers) {
    if (d.ticked_drivers.contains(driver.driver_number)) drivers.push_back(driver);
  }
  if (drivers.empty()) return;
  d.cars_loaded = 0;
  d.load_errors.clear();
  d.status = fmt::format(
      fmt::runtime(translate("Téléchargement de {} voiture(s)…", "Downloading {} car(s)…")),
      drivers.size());
  d.load_session_serial = session_serial;
  d.load_rx = start_message_job<DriverLoadMsg>(
      [service = openf1_service_of(prefs, d), session = std::move(session),
       drivers = std::move(drivers), with_location = d.with_location,
       with_laps = d.with_laps](Sender<DriverLoadMsg>& tx, std::stop_token stop) {
        openf1_session_load_thread(tx, service, session, drivers, with_location, with_laps, stop);
      });
}

// One list fetch: its list or its error once it answered (`failed` tells which, when given);
// a fetch that ended without a word leaves the status as it was.
template <typename T, typename Store>
void poll_list(std::optional<BackgroundJob<std::vector<T>>>& rx, std::string& status, bool* failed,
               Store store) {
  if (!rx) return;
  auto got = rx->try_receive();
  if (!got.value) {
    if (got.closed) {
      rx.reset();
    } else {
      fw::context().request_repaint(0.15);
    }
    return;
  }
  rx.reset();
  // The window fits its new rows from the next frame's layout: ask for that frame now.
  fw::context().request_repaint();
  Result<std::vector<T>>& result = *got.value;
  if (failed) *failed = !result;
  if (!result) {
    status = job_failure_text(result.error());
    return;
  }
  store(std::move(*result));
  status.clear();
}

// The download's next message; none while it is silent or once it has ended.
std::optional<DriverLoadMsg> next_download_message(OpenF1Dialog& d) {
  if (!d.load_rx) return std::nullopt;
  auto got = d.load_rx->try_receive();
  if (!got.value) {
    if (got.closed) {
      d.load_rx.reset();
    } else {
      fw::context().request_repaint(0.2);
    }
    return std::nullopt;
  }
  fw::context().request_repaint();
  return std::move(*got.value);
}

// The dialog keeps every car's failure: the status line shows only the last.
void note_car_failure(OpenF1Dialog& d, StatusLine& status, std::string text) {
  d.status += '\n';
  d.status += text;
  d.load_errors.push_back(text);
  status.status_note = StatusNote{std::move(text), true};
}

void end_download(OpenF1Dialog& d) {
  d.status = fmt::format(fmt::runtime(translate("Terminé : {} voiture(s).", "Done: {} car(s).")),
                         d.cars_loaded);
  for (const std::string& error : d.load_errors) {
    d.status += '\n';
    d.status += error;
  }
  d.load_rx.reset();
}

// The lists that arrived.
void poll_lists(OpenF1Dialog& d) {
  poll_list(d.meetings_rx, d.status, nullptr, [&](std::vector<Meeting> meetings) {
    // Byte order of the texts: an absent date comes first, equal dates keep the answer's order.
    std::stable_sort(meetings.begin(), meetings.end(), [](const Meeting& a, const Meeting& b) {
      return a.date_start < b.date_start;
    });
    d.meetings = std::move(meetings);
  });
  poll_list(d.sessions_rx, d.status, &d.sessions_failed,
            [&](std::vector<Session> sessions) { d.sessions = std::move(sessions); });
  poll_list(d.drivers_rx, d.status, &d.drivers_failed,
            [&](std::vector<Driver> drivers) { d.drivers = std::move(drivers); });
}

}  // namespace

OpenF1Service openf1_service_of(const PreferenceState& prefs, const OpenF1Dialog& dialog) {
  OpenF1Service service = openf1_service(prefs.user.openf1_api_base.value_or(std::string()));
  service.on_retry_wait = [notice = dialog.retry_notice](std::string text) {
    const std::lock_guard lock(notice->mutex);
    notice->text = std::move(text);
  };
  return service;
}

void open_openf1_dialog(OpenF1Dialog& dialog, const PreferenceState& prefs) {
  dialog.open = true;
  if (dialog.meetings.empty() && !dialog.meetings_rx) start_grand_prix_fetch(dialog, prefs);
}

void start_grand_prix_fetch(OpenF1Dialog& d, const PreferenceState& prefs) {
  d.meetings.clear();
  d.selected_meeting.reset();
  d.sessions_rx.reset();
  discard_sessions(d);
  d.status = translate("Chargement des Grands Prix…", "Loading Grands Prix…");
  OpenF1Service service = openf1_service_of(prefs, d);
  std::string address = openf1_meetings_address(service.api_base, d.year);
  d.meetings_rx = start_list_fetch(std::move(service), std::move(address), &fetch_openf1_meetings);
}

void openf1_dialog_step(OpenF1Dialog& d, const PreferenceState& prefs,
                        std::uint64_t session_serial) {
  OpenF1WindowIo io = window_copies(d);
  openf1_window(io);

  const bool year_changed = io.year != d.year;
  const bool meeting_changed = io.selected_meeting != d.selected_meeting;
  const bool session_changed = io.selected_session != d.selected_session;
  d.year = io.year;
  d.selected_meeting = io.selected_meeting;
  d.selected_session = io.selected_session;
  d.ticked_drivers = std::move(io.ticked_drivers);
  d.with_location = io.with_location;
  d.with_laps = io.with_laps;
  d.open = io.open;

  if (year_changed) {
    start_grand_prix_fetch(d, prefs);
  } else if ((meeting_changed || (io.meeting_picked && d.sessions_failed)) && d.selected_meeting &&
             *d.selected_meeting < d.meetings.size()) {
    // Choosing again the Grand Prix whose sessions failed asks for them again.
    start_sessions_fetch(d, prefs, *d.selected_meeting);
  } else if ((session_changed || (io.session_picked && d.drivers_failed)) && d.selected_session &&
             *d.selected_session < d.sessions.size()) {
    start_drivers_fetch(d, prefs, *d.selected_session);
  }
  if (io.download_requested) start_download(d, prefs, session_serial);
}

void poll_openf1_jobs(OpenF1Dialog& d, StatusLine& status, std::uint64_t session_serial,
                      const OpenF1CarDelivery& deliver) {
  poll_lists(d);
  while (std::optional<DriverLoadMsg> msg = next_download_message(d)) {
    if (auto* car = std::get_if<DriverLoaded>(&*msg)) {
      // A car for a session the user has since closed or replaced is not theirs any more: it
      // is dropped rather than installed over their new choice.
      if (!car->load || session_serial != d.load_session_serial) continue;
      if (const auto delivered_to = deliver(std::move(*car->load))) {
        ++d.cars_loaded;
        session_serial = *delivered_to;
        d.load_session_serial = session_serial;
      }
    } else if (auto* failure = std::get_if<DriverLoadError>(&*msg)) {
      note_car_failure(d, status, std::move(failure->text));
    } else {
      end_download(d);
    }
  }
}

}  // namespace vexo
