/*
 * Finds a video's proxy by listing folders and comparing names. The video's own folder is scanned
 * first, then walked again for subfolders named lrv, each scanned the same way until one gives a
 * match. A listing error ends that walk quietly.
 */
#include "video_player/lrv_proxy.h"

#include <string>
#include <system_error>

#include "base/unicode.h"
#include "video_player/file_extension.h"

namespace vexo {

namespace {

// Calls `visit` on each entry that can be read, in listing order, until it returns true.
template <typename Visit>
void walk_folder(const std::filesystem::path& folder, Visit visit) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    if (visit(*it)) return;
  }
}

}  // namespace

std::optional<std::filesystem::path> scan_dir_for_lrv(std::string_view stem,
                                                      const std::filesystem::path& folder) {
  std::optional<std::filesystem::path> found;
  walk_folder(folder, [&](const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_regular_file(ec) || ec) return false;
    const auto& path = entry.path();
    if (!has_extension(path, "lrv")) return false;
    // Only the extension ignores case: for the stem GX01, GX01.LRV matches and gx01.lrv does not.
    if (unicode::to_utf8_lossy(path.stem().string()) != stem) return false;
    found = path;
    return true;
  });
  return found;
}

std::optional<std::filesystem::path> find_lrv_proxy(const std::filesystem::path& video) {
  const auto folder = video.parent_path();
  const auto stem = video.stem();
  // A bare name such as clip.mp4 has an empty parent path, so nothing is searched, not even the
  // current folder.
  if (folder.empty() || stem.empty()) return std::nullopt;
  const std::string stem_text = unicode::to_utf8_lossy(stem.string());
  if (auto beside = scan_dir_for_lrv(stem_text, folder)) return beside;
  std::optional<std::filesystem::path> found;
  walk_folder(folder, [&](const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_directory(ec) || ec) return false;
    if (!equals_ignoring_ascii_case(entry.path().filename().string(), "lrv")) return false;
    found = scan_dir_for_lrv(stem_text, entry.path());
    // False keeps walking: where case matters, LRV and lrv can both exist.
    return found.has_value();
  });
  return found;
}

}  // namespace vexo
