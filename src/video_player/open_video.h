#pragma once
// Opening a video for playback, on the caller's background thread: the ffmpeg check, the
// probe (with the camera's telemetry read beside it), the decoded size within the caller's
// width, the cube layout and horizon of 360 videos, then the decoding thread
// "vexoviewer-video" and a player waiting for its first frames.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <variant>

#include "base/result.h"
#include "kelo-gpmf/lib.h"
#include "kelo-video/backends.h"
#include "kelo-video/lib.h"
#include "video_player/decoding_thread.h"
#include "video_player/video_player.h"

namespace vexo {

struct DecodedSize {
  bool scaled = false;
  std::uint32_t width = 0;  // meaningful only when scaled
  std::uint32_t height = 0;
};

// The largest picture within `max_width` that an integer divisor from 1 to 8 gives with an
// even size (and a cube layout that divides as well); full size when none does.
DecodedSize choose_decoded_size(std::uint32_t width, std::uint32_t height,
                                const std::optional<kelo::video::EacLayout>& layout,
                                std::uint32_t max_width);

struct CubeLayoutChoice {
  kelo::video::EacLayout layout;
  DecodedSize size;  // full size again when the reduction does not fit the layout
  float layout_scale = 1.0f;
};

CubeLayoutChoice reduce_cube_layout(const kelo::video::EacLayout& probed, DecodedSize size);

// The 2:1 light proxy of a 360 video: a one-track ".lrv" file about twice as wide as high.
bool is_360_proxy(const kelo::video::VideoProbe& probe, const std::filesystem::path& path);

// The horizon data of the telemetry's gravity stream.
GravityTrack gravity_track(const kelo::gpmf::GpmfTelemetry& telemetry);

// Within [0, duration] when the duration is known (positive), else only not before 0.
double opening_start_time(double start_s, double duration_s, double frame_rate);

// The camera's telemetry of a video, or nothing (the error is not needed by the player).
std::optional<kelo::gpmf::GpmfTelemetry> video_telemetry_thread(std::filesystem::path path);

// What the opening takes from the machine and the other engines' modules; tests replace it.
struct OpeningServices {
  std::function<std::optional<std::filesystem::path>()> find_ffmpeg;
  std::function<std::variant<kelo::video::VideoProbe, kelo::video::VideoOpenError>(
      const std::filesystem::path&)>
      probe;
  // The body of the decoding thread.
  using Decode = std::function<void(DecodingThreadInputs, const std::stop_token&)>;
  Decode decode;
  OpeningServices();
};

Result<VideoPlayer> open_video_player(const std::filesystem::path& path, std::uint32_t max_width,
                                      std::function<void()> repaint,
                                      std::optional<kelo::video::VideoEngine> engine,
                                      double start_s, const OpeningServices& services = {});

}  // namespace vexo
