#pragma once
// The window's cache of per-view ray tables: a table turns most pixels of a view into one
// bilinear read, and is built only when its view is asked for a second time.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "stitch/seam.h"
#include "video360/view_math.h"

namespace vexo {

// Everything a picture depends on besides the frame contents.
struct ViewKey {
  std::optional<Quat> orientation;
  std::optional<SeamOffsets> stitch;
  std::array<std::uint32_t, 5> geometry{};  // frame width, height, side, step, start
  float yaw = 0, pitch = 0, fov = 0;
  std::uint32_t width = 0, height = 0;
};
// Floats compare exactly (NaN never equals); a face's position counts only where a side
// marks it present.
bool operator==(const ViewKey& a, const ViewKey& b);

inline constexpr std::uint8_t kCellBlack = 254;
inline constexpr std::uint8_t kCellAtRender = 255;

struct RayCell {
  float x = 0, y = 0;
  std::uint8_t code = kCellAtRender;  // a track 0 to 253, black, or computed when rendering
};

struct RayTable {
  std::vector<RayCell> cells;  // row by row
  ViewKey key;
  std::uint32_t width = 0, height = 0;
  CameraRays rays;
};

inline constexpr std::size_t kKeptTables = 4;
inline constexpr std::size_t kSeenKeys = 8;

struct ViewCache {
  std::vector<RayTable> tables;  // most recently used first
  std::vector<ViewKey> seen;     // most recently requested first, without a table
};

void forget_view_key(ViewCache& cache, const ViewKey& key);

}  // namespace vexo
