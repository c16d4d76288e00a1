#pragma once
// The fusion dock's flags, which live for the run of the program (no layout keeps them), and
// the run it asked for in this frame.

#include <cstdint>

namespace vexo {

struct FusionDockState {
  bool open = false;
  std::uint8_t step = 0;  // 0 inputs, 1 noise, 2 preview; above 2 reads as 2
  // Set by the dock when its compute button was clicked or a setting was changed; the
  // frame's fusion step takes it once every window is drawn.
  bool run_requested = false;
};

}  // namespace vexo
