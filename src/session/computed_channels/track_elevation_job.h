#pragma once
// The track's altitude as a job of the session: started from the Channels menu with the
// chosen source, run on the job's own thread, and stored as the computed channel "altitude"
// by the channel step once a frame collected it. Dropping the job (a closed or replaced session)
// stops its waits and its request at once and installs nothing.

#include "map_model/elevation_service.h"
#include "map_model/elevation_source.h"
#include "map_model/track_elevation.h"
#include "session/computed_channels/elevation_job.h"
#include "session/loading/loaded_session.h"
#include "session/prefs/preference_state.h"
#include "session/status/status_line.h"

namespace vexo {

// The services at the addresses the preferences give.
ElevationService elevation_service_from(const PreferenceState& prefs);

// The job's input: the best position pair on the latitude channel's own time base, the
// longitude and "gps_valid" taken by index when they share it, else their value in force
// at each latitude time. None without a session or a position pair.
std::optional<TrackElevationInput> track_elevation_input(const Dataset& ds, ElevationSource source);

// Starts the job (replacing a running one), or says in the status line why it cannot.
void start_elevation_fetch(const LoadedSession& loaded, ElevationService service,
                           ElevationSource source, StatusLine& status, ElevationJob& job);

// The frame's step: true while the job is still running (the frame asks to be drawn again
// in 150 ms). The altitudes that arrive are kept and, with a session, asked of the channel
// step as the computed channel "altitude" on their time base.
bool poll_elevation_result(LoadedSession& loaded, StatusLine& status, ElevationJob& job);

}  // namespace vexo
