#pragma once
// The session's video window: the camera recording attached to the loaded telemetry, its
// views, the players that decode it (one, or one per compared lap), its playback clock and
// the measurements that ease decoding when it falls behind. Per-frame behaviour is in
// `video_window_update.h`; drawing is the interface's.

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "VexoFramework/gl/render_handles.h"
#include "base/channel.h"
#include "data/video_settings.h"
#include "data/video_source.h"
#include "stitch/seam.h"
#include "video360/view_cache.h"
#include "video_player/video_player.h"
#include "video_son/sound_player.h"

namespace vexo {

using VideoClock = std::chrono::steady_clock;
using VideoInstant = VideoClock::time_point;

inline constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();

// A new window's settings, every one set.
inline VideoSettings new_video_settings() {
  VideoSettings settings;
  fill_unset(settings);
  return settings;
}

// The largest picture side the decoder may deliver for a quality.
std::uint32_t decode_cap_for(DecodeQuality quality);

// A picture the interface uploaded for a view or a place. The handle's deleter releases the
// texture; the model only keeps it and its size.
struct ViewPicture {
  std::shared_ptr<void> texture;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double frame_time_s = kNoTime;  // of the frame it shows
};

struct PixelSize {
  std::uint32_t width = 1280;
  std::uint32_t height = 720;
  bool operator==(const PixelSize&) const = default;
};

struct VideoView {
  std::optional<ViewPicture> texture;                     // the single picture
  std::vector<std::optional<ViewPicture>> view_textures;  // one per place
  std::uint64_t view_id = 0;
  double view_frame_time_s = kNoTime;  // NaN forces a new picture
  PixelSize display_size;
  float yaw = 0.0f;  // degrees
  float pitch = 0.0f;
  float fov = 100.0f;
  float rendered_angles[3] = {std::nanf(""), std::nanf(""), std::nanf("")};
};

// The light-proxy search, cached: not searched (absent), searched and none (inner absent),
// found.
using LrvSearch = std::optional<std::optional<std::filesystem::path>>;

// What an opening thread hands back: a player or the reason there is none.
using OpeningResult = std::variant<VideoPlayer, std::string>;
using OpeningReceiver = Receiver<OpeningResult>;

// The GPU resources of a window's or a place's 360 pictures (src/video360_gpu), made by the
// pane on its first GPU-drawn frame.
struct Video360Gpu;

// One picture per compared lap or file.
struct VideoPlace {
  VideoSource source;
  std::optional<std::pair<double, double>> lap_window;  // video seconds
  std::optional<VideoPlayer> player;
  std::optional<OpeningReceiver> opening;
  bool opening_closed = false;
  std::string place_key;
  std::string place_title;
  std::optional<std::string> open_error;
  std::optional<std::filesystem::path> open_path;
  LrvSearch lrv_path;
  double place_time_s = 0.0;
  std::optional<double> asked_time_s;        // place_time_s at the last update
  std::uint32_t place_colour = 0xffffffffu;  // RGBA, red in the low byte as ImGui packs it
  std::uint32_t carried = 0;                 // travels with the player
  SeamOffsets seam_correction{};
  std::shared_ptr<Video360Gpu> gpu_view_state;
  bool gpu_unavailable = false;  // its GPU state could not be made: the processor draws it
};

struct PlaceProgress {
  std::string place_key;
  double place_time_s = 0.0;
  double frame_time_s = 0.0;
};

// The downgrade of decoding under trial.
struct AdaptStep {
  enum class Kind : std::uint8_t { None, HalfRate, Cap };
  Kind kind = Kind::None;
  std::uint32_t cap = 0;  // the cap tried, for Kind::Cap
  bool operator==(const AdaptStep&) const = default;
};

// The view directions and mount angle as the sidecar keeps them.
struct AnglesSnapshot {
  struct Look {
    float yaw = 0, pitch = 0, fov = 100;
    bool operator==(const Look&) const = default;
  };
  std::vector<Look> views;
  float mount_deg = 0.0f;
  bool operator==(const AnglesSnapshot&) const = default;
};

struct VideoWindow {
  // Source and timing.
  std::optional<double> epoch_utc;
  std::filesystem::path path;
  double offset_s = 0.0;
  bool spherical = false;
  std::optional<double> duration_s;
  double clock_s = 0.0;                  // the video time asked of the player
  std::optional<double> asked_clock_s;   // clock_s at the last update
  std::optional<double> last_advance_s;  // how far the last update's playback carried it
  double last_cursor_s = -std::numeric_limits<double>::infinity();
  double rate = 1.0;
  bool playing = false;
  std::optional<VideoInstant> last_tick;
  std::optional<double> outside_by_s;  // how far the asked time lies outside the video

  // Saved settings (the layout's video keys), every one set.
  VideoSettings settings = new_video_settings();

  // View options and decoding.
  bool user_view_choice = false;
  bool sound_on = false;
  std::uint32_t decode_cap = 4096;

  // Player and opening.
  std::optional<VideoPlayer> player;
  std::optional<OpeningReceiver> opening;
  bool opening_closed = false;
  std::optional<std::filesystem::path> open_path;
  std::optional<std::string> open_error;
  std::uint32_t opens = 0;
  LrvSearch lrv_path;

  // Views.
  std::vector<VideoView> views;
  std::uint64_t next_view_id = 0;
  PixelSize display_size;
  std::array<bool, 2> track_mask{true, true};
  std::array<bool, 2> track_need{true, true};
  std::optional<VideoInstant> track_need_since;
  bool gpu_view = false;  // the last single picture was drawn on the GPU
  std::shared_ptr<Video360Gpu> gpu_view_state;
  bool gpu_unavailable = false;  // its GPU state could not be made: the processor draws it
  std::optional<fw::RenderHandles> render_handles;  // copied from the renderer every frame
  ViewCache frame_scratch;                          // the 360 views' ray tables
  RgbaImage rgba_scratch;                           // the flat conversion's reused buffer
  SeamOffsets seam_correction{};                    // all absent until a measurement succeeds
  std::uint32_t seam_measurements = 0;

  // Compared laps.
  std::vector<VideoPlace> places;
  std::optional<VideoInstant> places_sampled_at;
  std::optional<std::vector<PlaceProgress>> places_progress;

  // Sound.
  std::optional<SoundPlayer> sound;  // the running pipeline; released silences it
  std::optional<std::string> sound_error;

  // Sidecar bookkeeping.
  std::optional<AnglesSnapshot> saved_angles;
  std::optional<AnglesSnapshot> pending_angles;
  std::optional<VideoInstant> angles_changed_at;

  // Measurements and adaptive decoding.
  VideoInstant created_at{};
  VideoInstant fps_since{};
  std::uint32_t frames_shown = 0;
  float shown_fps = 0.0f;
  double last_frame_time_s = kNoTime;
  std::optional<VideoInstant> last_update_at;
  float update_interval_ms = 0.0f;
  float render_ms = 0.0f;
  float buffered_frames = 0.0f;
  std::optional<VideoInstant> speed_check_since;
  double speed_check_clock_s = 0.0;
  AdaptStep adapt_step;
  float adapt_ratio = 0.0f;
  std::uint32_t downgrades = 0;
  bool eased = false;
  bool half_rate = false;
  bool adapt_done = false;
};

// The preset direction of the view that joins `views_before` others: Front, Right, Left,
// then Rear for the fourth and every later one.
struct ViewPreset {
  const char* label_fr;
  const char* label_en;
  float yaw;
};
const ViewPreset& view_preset(std::size_t views_before);

// Appends a view facing its preset, with the window's next identifier.
VideoView& add_video_view(VideoWindow& window);

// A window with one view facing front, its sidecar applied (360 videos).
VideoWindow new_video_window(const VideoSource& source, VideoInstant now = VideoClock::now());

// The window's own source values.
VideoSource video_source_of(const VideoWindow& window);

}  // namespace vexo
