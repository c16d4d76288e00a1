#pragma once
// Where the time of the views stands and whether it moves by itself: the cursor, playback on
// or off, its rate and looping, and the wall clock of its last step.

#include <optional>

namespace vexo {

struct Timeline {
  double cursor_s = 0.0;  // on the axis the views show
  bool playing = false;
  double rate = 1.0;  // seconds of data per second of wall clock
  bool loop = false;
  std::optional<double> last_step_wall_s;  // none before the first step
};

}  // namespace vexo
