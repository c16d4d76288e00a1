#pragma once
// Running a helper program (ffmpeg) to its end from a benchmark, its output discarded, and
// the command that makes the video benchmarks' clip.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace vexo::bench {

// The processor seconds the program used, or nothing when it could not run or failed.
inline std::optional<double> run_quietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// ffmpeg's command for a 1080p30 H.264 test clip of `seconds` (testsrc2, a key frame every
// 2 s) written to `out` as MP4.
inline std::vector<std::string> test_clip_command(const std::string& ffmpeg, double seconds,
                                                  const std::string& out) {
  return {ffmpeg,      "-hide_banner",
          "-loglevel", "error",
          "-f",        "lavfi",
          "-i",        "testsrc2=size=1920x1080:rate=30",
          "-t",        std::to_string(seconds),
          "-c:v",      "libx264",
          "-preset",   "veryfast",
          "-pix_fmt",  "yuv420p",
          "-g",        "60",
          "-f",        "mp4",
          "-y",        out};
}

}  // namespace vexo::bench
