#pragma once
// The OpenF1 dialog's side of the frame: opening it, the chain of list fetches that each
// choice starts (year → Grands Prix → sessions → drivers), the download of the ticked cars,
// and the collection of the four jobs' results every frame, open window or not. The first
// car delivered becomes the session when none is open; every other joins the comparison.

#include <cstdint>
#include <functional>
#include <optional>

#include "f1/openf1_client.h"
#include "f1/openf1_session.h"
#include "session/prefs/preference_state.h"
#include "session/shell/dialog_states.h"
#include "session/status/status_line.h"

namespace vexo {

// The service as the preferences set it ("openf1_api_base"), with the user's cache; its
// waits for a retry show in the dialog.
OpenF1Service openf1_service_of(const PreferenceState& prefs, const OpenF1Dialog& dialog);

// Shows the window; fetches the Grands Prix of the year unless they are there or coming.
void open_openf1_dialog(OpenF1Dialog& dialog, const PreferenceState& prefs);

// Empties the lists, choices and ticks, drops the sessions and drivers fetches, and fetches
// the Grands Prix of the dialog's year.
void start_grand_prix_fetch(OpenF1Dialog& dialog, const PreferenceState& prefs);

// Draws the window while it is open and acts on the choices made in it. A download started
// delivers to the session of `session_serial`, the loaded one.
void openf1_dialog_step(OpenF1Dialog& dialog, const PreferenceState& prefs,
                        std::uint64_t session_serial);

// Installs or adds one downloaded car; the serial of the session it went into, none when
// nothing was added.
using OpenF1CarDelivery = std::function<std::optional<std::uint64_t>(DriverLoad)>;

// Every frame: takes the lists that arrived and the download's messages. A car is handed to
// `deliver` while `session_serial`, the loaded session's, is still the one it was downloaded
// for.
void poll_openf1_jobs(OpenF1Dialog& dialog, StatusLine& status, std::uint64_t session_serial,
                      const OpenF1CarDelivery& deliver);

}  // namespace vexo
