/*
 * Lays out the compared places' pictures in a grid and tells when a place has run out of video.
 * place_aspect picks one shape for all the pictures, and layout_place_grid takes that shape and
 * the free area, chooses the column count giving the largest pictures, then places each cell,
 * picture and label. The layout keeps no state, so it can be redone whenever the area or the count
 * changes.
 */
#include "video_model/place_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "video_model/video_clocks.h"

namespace vexo {

namespace {

constexpr float kWideAspect = 16.0f / 9.0f;
// The strip above each picture that carries its label.
constexpr float kLabelStrip = 16.0f;

// Guards the divisions by the aspect against zero, negative, infinite and NaN values.
float usable_aspect(float aspect) {
  return std::isfinite(aspect) && aspect > 0 ? aspect : kWideAspect;
}

std::optional<float> first_frame_aspect(const VideoPlace& place) {
  if (!place.player || !place.player->current || place.player->current->frames.empty())
    return std::nullopt;
  const kelo::video::Nv12Frame& frame = place.player->current->frames.front();
  if (frame.width == 0 || frame.height == 0) return std::nullopt;
  return static_cast<float>(frame.width) / static_cast<float>(frame.height);
}

// The column count whose pictures are largest; a larger count must win by more than a
// rounding difference, so that equal layouts keep the fewer columns.
std::size_t best_column_count(std::size_t count, float aspect, float w, float h) {
  std::size_t best = 1;
  float best_score = -std::numeric_limits<float>::infinity();
  // Four 16:9 pictures in 800 by 600: one column gives a width of about 238, two give 400, three
  // about 267 and four 200, so two columns win.
  for (std::size_t c = 1; c <= count; ++c) {
    const std::size_t rows = (count + c - 1) / c;
    const float width = std::max(
        0.0f,
        std::min(w / static_cast<float>(c), (h / static_cast<float>(rows) - kLabelStrip) * aspect));
    // This is the picture's area: 400 wide at 16:9 scores 90000. The first count beats minus
    // infinity even with a zero area, so a count is chosen in a tiny pane too.
    const float score = width * width / aspect;
    if (score > best_score + 0.001f) {
      best_score = score;
      best = c;
    }
  }
  return best;
}

}  // namespace

float place_aspect(const VideoWindow& window) {
  if (window.spherical) return kWideAspect;
  // Places without a decoded picture are passed over, so the shape can change when an earlier
  // place gets its first one.
  for (const VideoPlace& place : window.places) {
    if (const auto aspect = first_frame_aspect(place)) return usable_aspect(*aspect);
  }
  return kWideAspect;
}

PlaceGrid layout_place_grid(std::size_t count, float aspect, float x, float y, float w, float h) {
  PlaceGrid grid;
  if (count == 0) return grid;
  aspect = usable_aspect(aspect);
  grid.columns = best_column_count(count, aspect, w, h);
  grid.rows = (count + grid.columns - 1) / grid.columns;

  const float cell_w = w / static_cast<float>(grid.columns);
  const float cell_h = h / static_cast<float>(grid.rows);
  // Keeps the picture area positive in a very low cell, where the picture may then reach past the
  // cell's bottom.
  const float area_h = std::max(cell_h - kLabelStrip, kLabelStrip);
  // In a cell of 400 by 300 the strip leaves 284, and a 16:9 picture is limited by the width to a
  // height of 225. The floor keeps its size above zero.
  grid.picture_h = std::max(std::min(cell_w / aspect, area_h), 0.01f);
  grid.picture_w = aspect * grid.picture_h;

  // The last row, when not full, is centred: its cells move by half its empty width.
  const std::size_t empty_cells = grid.rows * grid.columns - count;
  // Three pictures in two columns of 400 leave one empty cell, so the last picture moves right by
  // 200. A full row moves by 0.
  const float last_row_shift = static_cast<float>(empty_cells) * cell_w / 2.0f;
  grid.cells.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t column = i % grid.columns;
    const std::size_t row = i / grid.columns;
    const float shift = row + 1 == grid.rows ? last_row_shift : 0.0f;
    PlaceCell cell;
    cell.cell = {x + static_cast<float>(column) * cell_w + shift,
                 y + static_cast<float>(row) * cell_h, cell_w, cell_h};
    const float centre_x = cell.cell.x + cell_w / 2.0f;
    const float centre_y = cell.cell.y + kLabelStrip + area_h / 2.0f;
    cell.picture = {centre_x - grid.picture_w / 2.0f, centre_y - grid.picture_h / 2.0f,
                    grid.picture_w, grid.picture_h};
    // The label follows the picture, not the cell, so it stays next to a picture narrower or lower
    // than its cell.
    cell.label_x = cell.picture.x + 14.0f;
    cell.label_y = cell.picture.y - 8.0f;
    grid.cells.push_back(cell);
  }
  return grid;
}

std::optional<double> place_outside_by(const VideoPlace& place) {
  if (!place.player) return std::nullopt;
  return outside_video_by(place.place_time_s, place.player->duration_s);
}

bool place_ended(const VideoPlace& place) {
  // A place that failed to open counts as ended, whatever its time.
  if (place.open_error) return true;
  std::optional<double> end;
  // A valid lap window takes precedence over the video's duration: a lap from 10 to 70 s ends at
  // 69.95. An empty or reversed window falls back to the duration, and with neither known the
  // place has not ended.
  if (place.lap_window && place.lap_window->second > place.lap_window->first) {
    end = place.lap_window->second;
  } else if (place.player && place.player->duration_s > 0) {
    end = place.player->duration_s;
  }
  return end && place.place_time_s >= *end - 0.05;
}

}  // namespace vexo
