#pragma once
// The picture area of a view in compared-laps mode: one labelled picture per place, laid
// out by the model's grid (video_model/place_grid.h), each rendered on the processor when
// its frame or the view's angles changed, and turned like the single picture.

#include <cstddef>
#include <string>

#include "video_model/video_window.h"

namespace vexo {

// (w, h): the picture area measured by the pane, from the current cursor position.
void place_grid_ui(VideoWindow& window, VideoView& view, std::size_t view_index, float w, float h,
                   bool view_changed);

// The place's label: its title, followed by " · fin du tour" while the window plays and the
// place has ended.
std::string place_label_text(const VideoWindow& window, const VideoPlace& place);
// Shown instead of a place's picture: its opening error, "Décodage…" with a player,
// "Ouverture…" before one.
std::string place_status_text(const VideoPlace& place);

}  // namespace vexo
