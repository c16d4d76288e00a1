#pragma once
// Attaching a camera recording (a GoPro video, its proxy, a VBOX log with its video) to the
// session: its telemetry becomes the session, or a source offered to the merge, and its
// video the session's video window. When both recordings carry GPS clocks that share no
// instant, nothing is combined: the recording waits in `media.disjoint` for the user's
// choice.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/platform/file_dialogs.h"
#include "data/video_telemetry.h"
#include "session/shell/app_state.h"
#include "video_model/video_window.h"

namespace vexo {

// The open dialog's one filter, "Vidéo GoPro / VBOX".
std::vector<fw::FileFilter> camera_file_filters();

// The chosen file's name as text; "video" when the path has none or it is not valid UTF-8.
std::string camera_file_name(const std::filesystem::path& path);

// What the status line tells of the import: "« name » : N canaux importés — alignment text
// video text.".
CameraNote camera_attach_note(std::string_view name, const TelemetryImport& camera);

// The status line's note becomes the camera note, written in the current language; an offer
// to forget a remembered offset goes with the note it replaces.
void tell_camera_note(StatusLine& status, const CameraNote& note);

// Writes a camera note again in the current language, after a switch; other notes stay.
void retell_camera_note(StatusLine& status);

// Installs the camera data as the session when none is loaded, else adds them to the merge
// window's sources and opens it; then the import's video (if any) becomes the video window,
// and the status line says what was imported. A failed install leaves its error and nothing
// else.
void attach_session_video(AppState& state, TelemetryImport camera, std::string_view name,
                          VideoInstant now = VideoClock::now());

// A read recording (a VBOX log already moved by `remembered_h`, the remembered offset)
// attached, or held in `media.disjoint` when its clock and the session's share no instant.
// An attach that a remembered offset moved says so in the status line, which offers to
// forget it.
void place_camera_recording(AppState& state, TelemetryImport camera, std::string name, bool is_vbox,
                            double remembered_h, VideoInstant now = VideoClock::now());

// The command once a file is chosen: reads it, moves a VBOX log by the remembered offset,
// then attaches it, or holds it in `media.disjoint` when its clock and the session's share
// no instant. A file that cannot be read only shows why.
void open_camera_recording(AppState& state, const std::filesystem::path& path,
                           VideoInstant now = VideoClock::now());

// The File menu's and the palette's command: the open dialog, then the above. Cancelling
// changes nothing.
void open_gopro_vbox_video(AppState& state, fw::FileDialogs* dialogs);

}  // namespace vexo
