#pragma once
// The circuit miniature window as the shell keeps it between frames and sessions.

#include <array>
#include <cstdint>
#include <optional>

namespace vexo {

// Rectangles as corners: [left, top, right, bottom], points.
using CornerRect = std::array<float, 4>;

struct MinimapState {
  bool open = false;
  bool transparent = false;
  std::optional<CornerRect> rect;       // last known rectangle
  std::optional<CornerRect> take_rect;  // to take at the next display, then cleared
  std::uint32_t id_counter = 0;         // part of the window's identity: bumped to show it afresh
};

}  // namespace vexo
