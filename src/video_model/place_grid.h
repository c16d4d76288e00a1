#pragma once
// Where the pictures of the compared places go in a view's picture area.

#include <cstddef>
#include <optional>
#include <vector>

#include "video_model/video_window.h"

namespace vexo {

struct GridRect {
  float x = 0, y = 0, w = 0, h = 0;
};

struct PlaceCell {
  GridRect cell;
  GridRect picture;
  float label_x = 0;  // the title's left, the dot 9 points left of it
  float label_y = 0;  // the label's vertical centre, 8 points above the picture
};

struct PlaceGrid {
  std::size_t columns = 1;
  std::size_t rows = 1;
  float picture_w = 0;
  float picture_h = 0;
  std::vector<PlaceCell> cells;  // one per place
};

// 16/9 for a spherical window, else the first place frame's shape, else 16/9.
float place_aspect(const VideoWindow& window);

// The grid of `count` pictures of shape `aspect` in (w, h) at (x, y).
PlaceGrid layout_place_grid(std::size_t count, float aspect, float x, float y, float w, float h);

// How far the place's time lies outside its video, by the single picture's rule: known only
// once its player tells the duration.
std::optional<double> place_outside_by(const VideoPlace& place);

// Ended while playing: an open error, or its time at its end − 0.05 s.
bool place_ended(const VideoPlace& place);

}  // namespace vexo
