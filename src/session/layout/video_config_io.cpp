/*
 * Turns a video window into saved settings and back. On the way in, the path text is resolved and
 * checked first, and a failure yields no window; otherwise the resolved path goes into both the
 * player and its config. On the way out, the player's path replaces the one in the copied config.
 */
#include "session/layout/video_config_io.h"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>

#include "base/platform.h"

namespace vexo {

namespace {

constexpr std::array<std::string_view, 12> kVideoExtensions = {
    "mp4", "mov", "avi", "mkv", "m4v", "insv", "360", "lrv", "mts", "m2ts", "webm", "wmv"};

bool has_video_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // An extension still has its dot here, so a bare "." is refused along with none; ".MP4" goes on
  // as "mp4".
  if (ext.size() < 2) return false;
  ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return std::find(kVideoExtensions.begin(), kVideoExtensions.end(), ext) != kVideoExtensions.end();
}

}  // namespace

std::optional<std::filesystem::path> trusted_video_path(std::string_view path_text) {
  if (path_text.empty() || path_text.find('\0') != std::string_view::npos) return std::nullopt;
  // The char8_t string makes the path read the bytes as UTF-8 rather than in the platform's narrow
  // encoding.
  const std::filesystem::path given(std::u8string(path_text.begin(), path_text.end()));
  std::error_code ec;
  // Resolved first, so that a link or ".." is judged by the file it leads to.
  const std::filesystem::path canonical = std::filesystem::canonical(given, ec);
  // A file that does not exist ends here too, since resolving needs every part of the path to
  // exist.
  if (ec) return std::nullopt;
  if (!std::filesystem::is_regular_file(canonical, ec) || ec) return std::nullopt;
  if (!has_video_extension(canonical)) return std::nullopt;
  return canonical;
}

std::optional<VideoPlayer> restore_video_window(const VideoConfig& config) {
  const auto path = trusted_video_path(config.path);
  if (!path) return std::nullopt;
  VideoPlayer player;
  player.path = platform::path_display(*path);
  player.config = config;
  player.config.path = player.path;
  return player;
}

VideoConfig video_window_to_config(const VideoPlayer& player) {
  VideoConfig out = player.config;
  out.path = player.path;
  return out;
}

}  // namespace vexo
