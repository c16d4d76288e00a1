#pragma once
// What the frame keeps about the engine speed read from the video's sound, beside the
// estimator itself: which inputs the last computation was started for, the inputs waiting to
// settle, whether that computation failed, its track in session time and what "RPM_VIDEO"
// was built from. None of it is saved: a restart computes again.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/samples.h"

namespace vexo {

// A track of the firing frequency on the session's time line.
struct EngineSpeedTrack {
  Samples times_s;  // session time
  Samples freq_hz;  // NaN where no frequency was found
};

struct EngineSpeedEstimate {
  std::optional<std::string> last_key;
  std::optional<std::string> pending_key;
  std::chrono::steady_clock::time_point pending_since{};
  bool failed = false;  // the last computation ended in an error: not started again for its key
  std::optional<EngineSpeedTrack> track;
  bool installed = false;
  std::uint32_t installed_cylinders = 0;
};

}  // namespace vexo
