/*
 * Rebuilds a video window from its saved configuration and writes one back. Restoring checks the
 * path before anything else and gives no window when that fails; settings, decode cap and views
 * follow, and the sidecar comes last because it is read only for a window with views. Saving
 * derives the open flag from whether views exist.
 */
#include "video_model/video_config.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <system_error>

#include "base/unicode.h"
#include "video_model/video_sidecar.h"

namespace vexo {

namespace {

constexpr std::array<std::string_view, 12> kVideoExtensions = {
    "mp4", "mov", "avi", "mkv", "m4v", "insv", "360", "lrv", "mts", "m2ts", "webm", "wmv"};

bool has_video_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The extension includes its dot, so a lone "." names no type.
  if (ext.size() < 2) return false;
  ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return std::find(kVideoExtensions.begin(), kVideoExtensions.end(), ext) != kVideoExtensions.end();
}

}  // namespace

std::optional<std::filesystem::path> trusted_video_path(std::string_view path_text) {
  // System calls end a path at a NUL, so the file opened would differ from the text given.
  if (path_text.empty() || path_text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::filesystem::path given(std::u8string(path_text.begin(), path_text.end()));
  std::error_code ec;
  // Resolved first, so that a link or ".." is judged by the file it leads to.
  const std::filesystem::path canonical = std::filesystem::canonical(given, ec);
  if (ec) return std::nullopt;
  if (!std::filesystem::is_regular_file(canonical, ec) || ec) return std::nullopt;
  // Tests the resolved name: a link "a.mp4" leading to "b.txt" is refused.
  if (!has_video_extension(canonical)) return std::nullopt;
  return canonical;
}

std::optional<VideoWindow> restore_video_window(const VideoConfig& config, VideoInstant now) {
  const auto path = trusted_video_path(config.path);
  if (!path) return std::nullopt;
  VideoWindow window = new_video_window(
      VideoSource{*path, config.epoch_utc, config.offset_s, config.spherical}, now);
  window.duration_s = config.duration_s;
  window.settings = config.settings;
  // Must come before the cap, which is derived from the completed settings.
  fill_unset(window.settings);
  window.decode_cap = decode_cap_for(video_quality(window.settings));
  // Only saved views may remain, numbered from 0 again.
  window.views.clear();
  window.next_view_id = 0;
  for (const VideoViewConfig& saved : config.views) {
    VideoView& view = add_video_view(window);
    view.yaw = saved.yaw;
    view.pitch = saved.pitch;
    // 200 becomes 140 and 10 becomes 30; NaN, infinite, zero or negative values become 100.
    view.fov =
        std::isfinite(saved.fov) && saved.fov > 0 ? std::clamp(saved.fov, 30.0f, 140.0f) : 100.0f;
  }
  // Open but without saved views: one default view keeps the video visible.
  if (config.views.empty() && config.open) {
    VideoView& view = add_video_view(window);
    view.yaw = 0.0f;
  }
  if (window.views.empty()) {
    // Attached but shown nowhere: no sidecar is read for it.
    window.saved_angles.reset();
    window.pending_angles.reset();
  } else {
    apply_video_sidecar(window);
  }
  return window;
}

VideoConfig video_window_to_config(const VideoWindow& window) {
  VideoConfig out;
  // A file name that is not UTF-8 would make the whole layout file unreadable JSON.
  out.path = unicode::to_utf8_lossy(window.path.native());
  out.spherical = window.spherical;
  out.offset_s = window.offset_s;
  out.epoch_utc = window.epoch_utc;
  out.open = !window.views.empty();
  for (const VideoView& v : window.views)
    out.views.push_back(VideoViewConfig{v.yaw, v.pitch, v.fov});
  out.duration_s = window.duration_s;
  out.settings = window.settings;
  return out;
}

}  // namespace vexo
