#pragma once
// What becomes of a camera recording held in `media.disjoint` once the user has answered the
// "Recordings do not overlap" window: corrected and merged, loaded alone in place of the
// session, or dropped.

#include <string>

#include "session/shell/app_state.h"
#include "video_model/video_window.h"

namespace vexo {

// The window's buttons in one frame, all false before it is drawn.
struct DisjointRequests {
  bool correct_and_merge = false;
  bool load_video_alone = false;
  bool keep_open_data = false;
  bool forget_remembered = false;  // the remembered VBOX offset that moved this log
};

// " Horloge décalée de +2 h." / " Clock shifted by -0.5 h.": the sign always, no trailing
// zeros.
std::string clock_shifted_suffix(double hours);

// Applies one answer, in this order of precedence: forget the remembered VBOX offset (the log
// moved back to its own clock and held or attached again as if just read, the preferences
// stored), correct and merge (the recording's clocks
// moved by the edited offset, remembered for VBOX logs when asked, then attached, the status
// line telling the shift), load the video alone (the session closed, the layout kept), keep
// the open data or the window closed (`open` false): the recording dropped. Without an answer
// it waits for the next frame.
void apply_disjoint_outcome(AppState& state, const DisjointRequests& requests, bool open,
                            VideoInstant now = VideoClock::now());

}  // namespace vexo
