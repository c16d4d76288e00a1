#pragma once
// One opened video, played in step with a time its owner moves every frame: the ring of
// decoded frame sets around that time, the seeks asked of the decoding thread, and the
// processor conversion of the shown picture.
//
// Every frame, on the UI thread:  set_track_mask → video_player_update(t) → draw `current`.
// The decoding thread is reached only through `commands_tx`, `frames_rx` and `status`.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "base/channel.h"
#include "base/thread_retirement.h"
#include "kelo-gpmf/series.h"
#include "kelo-video/backends.h"
#include "kelo-video/lib.h"
#include "kelo-video/nv12.h"
#include "video360/render_360.h"
#include "video360/rgba_image.h"
#include "video_player/messages.h"

namespace vexo {

using PlayerClock = std::chrono::steady_clock;
using PlayerInstant = PlayerClock::time_point;

inline constexpr std::size_t kRingCapacity = 8;
inline constexpr std::size_t kFrameChannelCapacity = 8;
inline constexpr std::chrono::milliseconds kSeekSpacing{140};

struct FrameSet {
  std::vector<kelo::video::Nv12Frame> frames;  // one per video track, placeholders included
  double time_s = 0;                           // of the first frame; 0 without frames
};

// The horizon of a 360 video, from the camera's gravity stream.
struct GravityTrack {
  std::vector<double> times;
  std::vector<std::array<float, 3>> vectors;  // as the camera recorded them
  bool valid = false;                         // `mean` is usable
  std::array<float, 3> mean{};                // unit mean direction
};

// Every field of a player; `VideoPlayer` adds its release.
struct VideoPlayerFields {
  std::optional<double> pending_seek;   // chosen, waiting for the seek spacing
  std::optional<double> inflight_seek;  // sent, its frames not yet arrived
  BoundedReceiver<FrameMessage> frames_rx;
  Sender<SeekCommand> commands_tx;
  std::vector<kelo::gpmf::TimedEntry> timed_entries;  // cube-layout videos only
  GravityTrack gravity;
  std::deque<FrameSet> ring;  // oldest first, at most kRingCapacity
  std::vector<bool> track_mask;
  std::optional<FrameSet> current;
  PlayerInstant last_seek_sent{};
  std::optional<PlayerInstant> seek_sent_at;  // cleared by the seek's first frames
  double seek_from_time = 0;
  double seek_from_speed = 0;  // never negative
  double last_time = 0;
  std::optional<PlayerInstant> last_update;
  std::optional<kelo::video::EacLayout> eac_layout;
  std::shared_ptr<kelo::video::SharedDecoderStatus> status;
  double duration_s = 0;  // 0: unknown
  double frame_rate = 0;
  std::uint64_t skipped_frames = 0;  // passed over while playing, to keep pace
  // Moved to a new time: the frame sets passed over until it is caught up are a seek's, not
  // dropped frames.
  bool catching_up = false;
  std::optional<RetiringThread> decoding_thread;
  std::uint64_t generation = 0;
  double speed = 0;  // seconds of video per second
  double latency_s = 1.0;
  bool scaled = false;
  std::uint32_t scaled_width = 0;
  std::uint32_t scaled_height = 0;
  float layout_scale = 1.0f;
  bool proxy_360 = false;

  VideoPlayerFields(BoundedReceiver<FrameMessage> rx, Sender<SeekCommand> tx)
      : frames_rx(std::move(rx)), commands_tx(std::move(tx)) {}
};

// Dropping a player stops its decoding thread without waiting for it.
struct VideoPlayer : VideoPlayerFields {
  using VideoPlayerFields::VideoPlayerFields;
  VideoPlayer(VideoPlayer&&) noexcept = default;
  VideoPlayer& operator=(VideoPlayer&& other) noexcept;
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;
  ~VideoPlayer();
};

// What a new player starts from; the rest of its fields take their opening values.
struct PlayerStart {
  BoundedReceiver<FrameMessage> frames_rx;
  Sender<SeekCommand> commands_tx;
  std::shared_ptr<kelo::video::SharedDecoderStatus> status;
  std::size_t video_tracks = 1;
  double start_s = 0;
  double duration_s = 0;
  double frame_rate = 0;
};

// A player waiting for the first frames of its decoding thread, which answer the seek to
// the start time that counts as in flight.
VideoPlayer new_video_player(PlayerStart start, PlayerInstant now);

// The latest time a seek may aim at: the start of the video's last frame. A decoder started
// at or past it finds nothing left to decode, so a time at the video's end would never get
// a picture. Unknown durations and rates bound nothing.
double last_frame_start(double duration_s, double frame_rate);

// How the wanted time got where it is since the previous update: carried on by playback, or
// moved there (a timeline drag, a cursor moved, a lap changed, or any move while paused).
enum class TimeStep : std::uint8_t { Playback, Seek };

// The playback step: takes the decoded frame sets, picks the one for `t` and asks for
// seeks. Never waits. Only frame sets passed over during playback count as dropped.
void video_player_update(VideoPlayer& player, double t, PlayerInstant now,
                         TimeStep step = TimeStep::Playback);
void video_player_update(VideoPlayer& player, double t);

// Which of the first two tracks the caller needs; none wanted means all.
void set_track_mask(VideoPlayer& player, bool first, bool second, PlayerInstant now);
void set_track_mask(VideoPlayer& player, bool first, bool second);

// A copy of the status the decoding thread writes; the empty status without one.
kelo::video::DecoderStatus decoder_status(
    const std::shared_ptr<kelo::video::SharedDecoderStatus>& status);

// The first shown frame in RGBA (BT.709, full range); white when its bytes fall short of
// its size, nothing without a frame.
std::optional<RgbaImage> current_frame_rgba(const std::vector<kelo::video::Nv12Frame>& frames);
// The same into a reused image, converted on the shared worker pool; false without a frame.
bool current_frame_rgba_into(const std::vector<kelo::video::Nv12Frame>& frames, RgbaImage& out);

// What a 360 view asks of the shown frames: its angles, the wanted picture size, the seam
// input and the view orientation.
struct View360Params {
  ViewAngles angles;
  std::uint32_t width = 1280;
  std::uint32_t height = 720;
  std::optional<StitchInput> stitch;
  std::optional<Quat> orientation;
};
// The picture of a view: when a 360 view is wanted, a light proxy's frames through
// render_360_views and cube frames through render_360_views_eac (the cache is the caller's);
// otherwise, or when neither applies, the flat conversion.
std::optional<RgbaImage> current_frame_rgba(ViewCache& cache,
                                            const std::vector<kelo::video::Nv12Frame>& frames,
                                            const std::optional<kelo::video::EacLayout>& layout,
                                            bool proxy_360, bool spherical,
                                            const View360Params& view);

// Sends Stop, drops the frames still queued and lets the thread end on its own. The player
// may be closed again (another Stop goes out) and is dropped as usual.
void close_video_player(VideoPlayerFields& player);

}  // namespace vexo
