#pragma once
// Camera and VBOX telemetry as a session: a GoPro video's GPMF streams or a VBOX log's
// columns become channels on their own time bases, with the link that places the video on
// the session clock.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "data/dataset.h"
#include "data/video_source.h"

namespace vexo {

struct TelemetryImport {
  Dataset dataset;
  // The video the telemetry came with: `epoch_utc` is the clock of the dataset's time zero,
  // `offset_s` the video's own time there.
  std::optional<VideoSource> video;
};

// Reads a GoPro video or (extension "vbo" in any case) a VBOX log; the error is a text in the
// current language.
Result<TelemetryImport> import_video_telemetry(const std::filesystem::path& path);

// Camera and VBOX files go to the video telemetry importer, the rest to the logger readers.
bool goes_to_video_telemetry(const std::filesystem::path& path);

// What "Open" says of a camera video or a VBOX log: which of the two it is, and the File
// menu's import that reads it. Without it the file would reach the CSV import, whose complaint
// about a time column says nothing of what went wrong.
std::string opened_video_telemetry_error(const std::filesystem::path& path);

// Moves the import's clock by a whole time-zone offset.
void shift_time_by_hours(TelemetryImport& import, double hours);

Dataset new_telemetry_dataset(const std::filesystem::path& path, std::vector<Channel> channels,
                              std::optional<double> clock);
Channel new_telemetry_channel(std::string name, Samples values, Samples times,
                              std::string_view unit);

}  // namespace vexo
