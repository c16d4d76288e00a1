#pragma once
// Caches that the views of the other plot kinds keep in their window. They are runtime state,
// absent or empty in a new window and never saved.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/xy_grid.h"

namespace vexo {

// The G-G diagram's resampled points and what they were computed for.
struct GgPointCache {
  struct Point {
    float x = 0.0f;
    float y = 0.0f;
  };
  std::vector<Point> points;
  std::uint64_t x_channel = 0;
  std::uint64_t y_channel = 0;
  double start = 0.0;  // compared bit for bit
  double end = 0.0;
  std::uint64_t change_stamp = 0;
};

// What an X/Y density grid was counted from: both curves' channels, data versions and
// series, the value ranges and the grid size. Equal keys count equal grids.
struct XyGridKey {
  std::size_t x_channel = 0;
  std::size_t y_channel = 0;
  std::uint64_t x_version = 0;
  std::uint64_t y_version = 0;
  const double* x_data = nullptr;
  const double* y_data = nullptr;
  std::size_t x_size = 0;
  std::size_t y_size = 0;
  GridAxis x;
  GridAxis y;
  bool operator==(const XyGridKey&) const = default;
};

struct XyGridCache {
  std::optional<XyGridKey> key;
  XyGrid grid;
};

// Buffers the X/Y view refills every frame, kept for their capacity so that a frame of a
// million pairs allocates nothing once warm: the usable pairs of one curve (X values, Y values
// in band space), the pixels its markers cover, the shown curves and the ticks of one value
// axis. Only their capacity
// matters, so a copied window starts with empty ones rather than copying megabytes.
struct XyViewBuffers {
  XyViewBuffers() = default;
  XyViewBuffers(const XyViewBuffers&) {}
  XyViewBuffers(XyViewBuffers&&) = default;
  XyViewBuffers& operator=(const XyViewBuffers&) { return *this; }
  XyViewBuffers& operator=(XyViewBuffers&&) = default;

  std::vector<double> xs;
  std::vector<double> ys;
  std::vector<std::uint64_t> cells;  // pixels of the plot that hold a marker of the curve
  std::vector<std::size_t> shown;
  std::vector<double> ticks;
};

// The per-window state and caches of the table, histogram, spectrum, spectrogram, 3D and
// report views live here, each added by the view that owns it.
struct ViewCaches {
  XyGridCache xy_grid;
  XyViewBuffers xy_view;
};

}  // namespace vexo
