/*
 * Brings a camera recording from a chosen file into the session. Opening reads it and applies the
 * remembered VBOX offset, then placing compares its UTC span with the session's. Spans that share
 * no instant put the recording on hold for the user's answer; otherwise it is attached. Attaching
 * installs it as the session when none is loaded, or else adds it to the merge window's sources.
 * In both cases the video window and the camera note follow the new recording.
 */
#include "session/video/video_attach.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "base/unicode.h"
#include "data/logger_open.h"
#include "i18n/i18n.h"
#include "session/install/session_guard.h"
#include "session/install/session_install.h"
#include "session/merge/merge_dialog_model.h"
#include "session/merge/merged_video.h"
#include "session/video/camera_note_text.h"
#include "session/video/recording_overlap.h"
#include "session/video/vbox_clock_offset.h"

namespace vexo {

namespace {

// The merge worker reads the list of sources in place until it has copied the entries it
// merges: the list may grow once that reading is over.
void wait_for_merge_reading(SessionJobs& jobs) {
  if (jobs.merge) jobs.merge->entries_read = MergeEntriesRead{};
}

// Moves the recording's dataset into a new merge entry but leaves its video in the import, since
// the caller still builds the video window from it.
void offer_to_merge(AppState& state, TelemetryImport& camera, std::string_view name) {
  wait_for_merge_reading(state.jobs);
  std::vector<MergeEntry>& entries = state.dialogs.merge.entries;
  // The window shows this recording's video from now on: an entry offered before no longer
  // carries it.
  if (camera.video) {
    for (MergeEntry& e : entries) e.video.reset();
  }
  // The video entry and the name are both worked out from the dataset, so they must be ready
  // before it is moved below.
  std::optional<EntryVideo> video = entry_video(camera.dataset, camera.video);
  std::string prefix = merge_stem_name(camera.dataset.source, "video");
  entries.push_back(MergeEntry{.dataset = std::move(camera.dataset),
                               .name = std::move(prefix),
                               .file_name = std::string(name),
                               .offset_s = 0.0,
                               .video = std::move(video)});
  state.dialogs.merge.open = true;
}

}  // namespace

std::vector<fw::FileFilter> camera_file_filters() {
  return {fw::FileFilter{translate("Vidéo GoPro / VBOX", "GoPro / VBOX video"),
                         {"360", "mp4", "mov", "lrv", "vbo", "avi"}}};
}

std::string camera_file_name(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  // A path without a file name, or a name that is not valid UTF-8, gets a neutral name, so the
  // notes stay valid text.
  if (name.empty() || !unicode::is_valid_utf8(name)) return "video";
  return name;
}

// Reads the channel count and the clock from the dataset, so it must be called before the dataset
// is moved away.
CameraNote camera_attach_note(std::string_view name, const TelemetryImport& camera) {
  CameraNote note{.name = std::string(name),
                  .channels = camera.dataset.channels.size(),
                  .gps_clock = camera.dataset.epoch_utc.has_value()};
  if (camera.video) {
    note.video = camera.video->spherical ? CameraNote::Video::Spherical : CameraNote::Video::Flat;
  }
  return note;
}

// Replaces the whole note, including any offer to forget a remembered offset; a caller that wants
// the offer sets it afterwards.
void tell_camera_note(StatusLine& status, const CameraNote& note) {
  status.status_note = StatusNote{.text = camera_note_text(note), .camera = note};
}

void retell_camera_note(StatusLine& status) {
  if (status.status_note && status.status_note->camera)
    status.status_note->text = camera_note_text(*status.status_note->camera);
}

void attach_session_video(AppState& state, TelemetryImport camera, std::string_view name,
                          VideoInstant now) {
  const CameraNote note = camera_attach_note(name, camera);
  if (!state.loaded.session) {
    // When the install fails, the video window and the status line are left as the install left
    // them.
    if (!install_session(state, std::move(camera.dataset), std::nullopt)) return;
  } else {
    offer_to_merge(state, camera, name);
  }
  // A window from the layout the install applied shows another file's video: the import's
  // own replaces it, and none stays without one.
  if (camera.video) {
    state.media.video = new_video_window(*camera.video, now);
  } else {
    state.media.video.reset();
  }
  state.status.error_text.reset();
  tell_camera_note(state.status, note);
}

// Holds the recording or attaches it. If either side has no usable UTC span, there is nothing to
// compare and it is attached directly.
void place_camera_recording(AppState& state, TelemetryImport camera, std::string name, bool is_vbox,
                            double remembered_h, VideoInstant now) {
  std::optional<UtcSpan> session_span;
  if (state.loaded.session) session_span = recording_utc_span(*state.loaded.session);
  const std::optional<UtcSpan> camera_span = recording_utc_span(camera.dataset);
  if (session_span && camera_span) {
    // Example: a session from 10:00 to 10:30 and a camera from 12:00 to 12:20 overlap by -90 min,
    // so the gap is 5400 s. The proposed offset comes from the starts, 2 h apart, and is -2 h.
    // Spans that merely touch give 0 and are held too.
    const double overlap = span_overlap_s(*session_span, *camera_span);
    if (overlap <= 0) {
      const double offset_h = proposed_offset_h(camera_span->first - session_span->first);
      state.media.disjoint =
          DisjointVideoState{.import = std::move(camera),
                             .session_span = *session_span,
                             .camera_span = *camera_span,
                             .camera_name = std::move(name),
                             .session_name = merge_base_label(state.loaded.session->source),
                             .gap_s = -overlap,
                             .offset_h = offset_h,
                             .is_vbox = is_vbox,
                             // Years between the clocks are two recordings, not a clock setting:
                             // such an offset would move every later log.
                             .remember = is_vbox && is_clock_setting_offset(offset_h),
                             .remembered_h = remembered_h};
      state.status.error_text.reset();
      return;
    }
  }
  attach_session_video(state, std::move(camera), name, now);
  if (remembered_h != 0 && state.status.status_note && state.status.status_note->camera) {
    CameraNote note = *state.status.status_note->camera;
    note.remembered_offset_h = remembered_h;
    // The note is told again to include the offset. The offer to forget it is set after that,
    // because telling replaces the whole note.
    tell_camera_note(state.status, note);
    state.status.status_note->remembered_vbo_offset_h = remembered_h;
  }
}

// Reads the file under the guard, so an exception becomes the status line's error and the session
// stays as it is.
void open_camera_recording(AppState& state, const std::filesystem::path& path, VideoInstant now) {
  std::optional<TelemetryImport> read;
  if (!run_guarded(state.status, [&] {
        auto got = import_video_telemetry(path);
        if (!got) {
          state.status.error_text = got.error();
          return;
        }
        read = std::move(*got);
      }))
    return;
  // The guard also reports success when the reader returned an error, so an empty result has to be
  // caught here.
  if (!read) return;
  const bool is_vbox = logger_extension(path) == "vbo";
  // A logger's clock keeps its setting from one session to the next.
  const double remembered_h = is_vbox ? state.prefs.user.vbo_utc_offset_h : 0.0;
  // Shifted before placing, so that the overlap is judged on the corrected clock. The same value
  // travels along, which lets the user's answer undo it exactly.
  if (remembered_h != 0) shift_time_by_hours(*read, remembered_h);
  place_camera_recording(state, std::move(*read), camera_file_name(path), is_vbox, remembered_h,
                         now);
}

void open_gopro_vbox_video(AppState& state, fw::FileDialogs* dialogs) {
  if (!dialogs) return;
  const auto path = dialogs->open_file(camera_file_filters());
  // A dialog closed without a choice changes nothing.
  if (!path) return;
  open_camera_recording(state, *path);
}

}  // namespace vexo
