#pragma once
// What the program does about video before its window opens.

#include <string>

namespace vexo {

// With a GStreamer plug-in folder beside the executable, that folder becomes the only plug-in
// path and the registry goes to the per-user local application-data folder.
void setup_gstreamer_environment();

// The video self-test on a file; the process exits with its status.
int run_video_self_test(const std::string& path);

}  // namespace vexo
