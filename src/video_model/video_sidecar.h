#pragma once
// The file beside a 360 video that keeps its view directions and mount angle:
// "<video file name>.vexoviewer.json".

#include <filesystem>
#include <optional>
#include <vector>

#include "base/result.h"
#include "video_model/video_window.h"

namespace vexo {

struct Regard {
  float lacet = 0;    // yaw, degrees
  float tangage = 0;  // pitch
  float champ = 100;  // field of view
};

struct Angles {
  std::vector<Regard> vues;
  float montage_deg = 0;
};

std::filesystem::path video_sidecar_path(const std::filesystem::path& video);

// None when the file is missing, unreadable or not of the form.
std::optional<Angles> read_video_sidecar(const std::filesystem::path& video);
// The whole file in one replacement: a failed write leaves the previous file. A sidecar that
// is a symbolic link is refused, and left as it is.
Result<void> write_video_sidecar(const std::filesystem::path& video, const Angles& angles);

// A spherical window takes the sidecar's directions (when it has some) and records them as
// saved; a flat one clears `saved_angles`. Always drops `pending_angles`.
void apply_video_sidecar(VideoWindow& window);

// The window's current directions and mount angle.
AnglesSnapshot angles_snapshot(const VideoWindow& window);
Angles angles_of(const AnglesSnapshot& snapshot);

}  // namespace vexo
