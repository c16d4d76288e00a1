/*
 * Carries out the user's answer about a recording held because its clock shares no instant with
 * the session's. Each action first moves the recording out of the state, then shifts its clocks if
 * needed and hands it to the attaching code. With no answer and the window still open, the
 * recording stays held.
 */
#include "session/video/disjoint_outcome.h"

#include <fmt/format.h>

#include <utility>

#include "i18n/i18n.h"
#include "session/install/session_install.h"
#include "session/prefs/stored_prefs.h"
#include "session/video/vbox_clock_offset.h"
#include "session/video/video_attach.h"

namespace vexo {

namespace {

// Requires a held recording, which apply_disjoint_outcome checks. Emptying the slot first lets
// placing the recording fill it again.
DisjointVideoState take_disjoint(AttachedMedia& media) {
  DisjointVideoState taken = std::move(*media.disjoint);
  media.disjoint.reset();
  return taken;
}

void correct_and_merge(AppState& state, VideoInstant now) {
  DisjointVideoState taken = take_disjoint(state.media);
  // Moves the clocks only for a finite, non-zero shift.
  shift_time_by_hours(taken.import, taken.offset_h);
  if (taken.is_vbox && taken.remember) {
    state.prefs.user.vbo_utc_offset_h = taken.offset_h;
    store_prefs(state.prefs, state.analysis.lap_config);
  }
  attach_session_video(state, std::move(taken.import), taken.camera_name, now);
  // Attaching has just written a note that knows nothing of the shift, so the shift is added and
  // the text written again.
  if (state.status.status_note && state.status.status_note->camera) {
    CameraNote note = *state.status.status_note->camera;
    note.clock_shift_h = taken.offset_h;
    tell_camera_note(state.status, note);
  }
}

void forget_remembered(AppState& state, VideoInstant now) {
  DisjointVideoState taken = take_disjoint(state.media);
  // Undoes the shift made on opening: a log moved by +2 h goes back by 2 h.
  shift_time_by_hours(taken.import, -taken.remembered_h);
  place_camera_recording(state, std::move(taken.import), std::move(taken.camera_name),
                         taken.is_vbox, 0.0, now);
  // Comes after the placing, so that the cleared sentence is added to the note the placing wrote.
  forget_vbox_offset(state.prefs, state.analysis.lap_config, state.status);
}

void load_video_alone(AppState& state, VideoInstant now) {
  DisjointVideoState taken = take_disjoint(state.media);
  // Without a session, the attaching installs the recording instead of offering a merge.
  close_session(state, false);
  attach_session_video(state, std::move(taken.import), taken.camera_name, now);
}

}  // namespace

std::string clock_shifted_suffix(double hours) {
  return fmt::format(
      fmt::runtime(translate(" Horloge décalée de {:+} h.", " Clock shifted by {:+} h.")), hours);
}

void apply_disjoint_outcome(AppState& state, const DisjointRequests& requests, bool open,
                            VideoInstant now) {
  if (!state.media.disjoint) return;
  if (requests.forget_remembered) {
    forget_remembered(state, now);
  } else if (requests.correct_and_merge) {
    correct_and_merge(state, now);
  } else if (requests.load_video_alone) {
    load_video_alone(state, now);
  } else if (requests.keep_open_data || !open) {
    state.media.disjoint.reset();
  }
}

}  // namespace vexo
