#pragma once
// Once per frame, before the video is drawn: keeps the players open on the right file,
// advances the playback clock and the cursor while playing, asks the players for the right
// instant, keeps the sound in step, measures whether decoding keeps up and saves settled 360
// directions. Openings run on short-lived threads that hand their result back over a channel and
// wake the interface.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "base/result.h"
#include "data/dataset.h"
#include "video_model/video_window.h"
#include "video_son/sound_player.h"

namespace vexo {

// Opens a player on a file (the decoding module's `open_video_player`, engine from the
// process-wide choice); tests give a fake.
using PlayerOpener =
    std::function<Result<VideoPlayer>(const std::filesystem::path& path, std::uint32_t decode_cap,
                                      std::function<void()> repaint, double start_s)>;
PlayerOpener default_player_opener();

// Starts the sound pipeline on the camera file (`start_video_sound`); tests give a fake.
using SoundStarter = std::function<Result<SoundPlayer>(const std::filesystem::path& path)>;

struct VideoUpdateInputs {
  const Dataset& session;
  VideoInstant now;
  std::function<void()> wake;  // asks the interface for a frame; callable from any thread
  PlayerOpener open = default_player_opener();
  SoundStarter start_sound = start_video_sound;
};

// What the frame asks of the interface after the update.
struct VideoUpdateRequests {
  bool repaint = false;
  std::optional<std::chrono::milliseconds> repaint_after;
};

// `cursor` is the telemetry cursor in session seconds as the caller maps it for this window;
// the caller writes it back when it moved by more than 1e-9.
VideoUpdateRequests update_video_window(VideoWindow& window, const VideoUpdateInputs& inputs,
                                        double& cursor);

// The thread "vexoviewer-video-open": opens, sends the result, then wakes the interface. A
// result nobody waits for any more is dropped (a player is closed at once).
Result<OpeningReceiver> spawn_video_open_thread(const std::filesystem::path& path,
                                                std::uint32_t decode_cap,
                                                std::function<void()> wake, double start_s,
                                                PlayerOpener open);

// Light mode: `Light`, or `Auto` with at least two spherical places.
bool light_mode(const VideoWindow& window);

// The file the window decodes outside the update (the sound analysis reads it): a spherical
// window's cached or freshly found light proxy, else its path.
std::filesystem::path resolve_playback_path(const VideoWindow& window);

}  // namespace vexo
