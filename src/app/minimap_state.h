#pragma once
// The circuit miniature window as the shell keeps it between frames and sessions.

#include <array>
#include <cstdint>
#include <optional>

namespace vexo {

// Rectangles as corners: [left, top, right, bottom], points.
using CornerRect = std::array<float, 4>;

// Where the miniature opens when it has no remembered rectangle.
inline constexpr CornerRect kMinimapDefaultRect{0.0f, 0.0f, 220.0f, 160.0f};

struct MinimapState {
  bool open = false;
  bool transparent = false;
  std::optional<CornerRect> rect;       // last known rectangle
  std::optional<CornerRect> take_rect;  // to take at the next display, then cleared
  std::uint32_t id_counter = 0;         // part of the window's identity: bumped to show it afresh
};

}  // namespace vexo
