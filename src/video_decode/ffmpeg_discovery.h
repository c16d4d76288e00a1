#pragma once
// Finding the ffmpeg executable once per run, and the engine chosen in the environment.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelo-video/backends.h"

namespace vexo {

// What the search looks at, read from the process by find_ffmpeg and given by the tests.
struct FfmpegSearchInputs {
  std::optional<std::string> vexo_ffmpeg;  // VEXO_FFMPEG, a path as the system gives it
  std::optional<std::string> kelo_ffmpeg;  // KELO_FFMPEG
  std::optional<std::filesystem::path> executable_dir;
  std::optional<std::string> path_list;  // PATH
};

// The paths tried, in order: the two variables, the copies bundled beside the executable
// ("ffmpeg/ffmpeg", "ffmpeg/bin/ffmpeg"), "ffmpeg" in each absolute PATH folder, then
// /usr/bin/ffmpeg. An empty or relative PATH entry is left out: it would name the working
// folder, where anyone who can drop a file could have it run.
std::vector<std::filesystem::path> ffmpeg_candidates(const FfmpegSearchInputs& inputs);

// `name` in each absolute folder of `path_list` (a PATH value), then in /usr/bin; an empty or
// relative entry is left out for the same reason.
std::vector<std::filesystem::path> tool_candidates(std::string_view name,
                                                   const std::optional<std::string>& path_list);

// An existing regular file (links followed) that this process may execute.
bool is_executable_file(const std::filesystem::path& path);

// The first candidate that is an executable file.
std::optional<std::filesystem::path> find_ffmpeg_in(const FfmpegSearchInputs& inputs);

// Searched on the first call, by one caller while the others wait; the answer, found or not,
// stands until the process ends.
std::optional<std::filesystem::path> find_ffmpeg();

// `Ffmpeg` for exactly "ffmpeg" in any letter case, else `GStreamer` (unset included).
kelo::video::VideoEngine video_engine_from_text(const std::optional<std::string>& value);

// The process-wide engine choice: VEXO_VIDEO read on first use, then whatever
// `set_video_engine` chose; a later change of the variable has no effect.
kelo::video::VideoEngine video_engine_from_env();
// The engine the next players open with (the playback-engine menu's choice; not saved).
void set_video_engine(kelo::video::VideoEngine engine);

}  // namespace vexo
