#pragma once
// The row of controls at the top of every video view, left to right: play, pause, link,
// camera mount, sound, levelling, angle freeze, light proxy, speed, direction and angles,
// the shown frame's time, the decoding readout with its engine panel, the "eased" mark, and
// at the right end the close and add-view buttons. The controls act on the window at once;
// the rules behind them are the model's (video_model/transport_rules.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "data/dataset.h"
#include "kelo-video/backends.h"
#include "video_model/video_window.h"
#include "video_view/video_pane.h"

namespace vexo {

// What the pane read at the start of its call: toggles made in this frame show on the next.
struct TransportInputs {
  std::string angles_text;
  bool was_playing = false;
  bool spherical = false;
  std::size_t view_index = 0;
  std::uint64_t view_id = 0;
  std::string direction_label;
  double frame_time_s = kNoTime;
  std::optional<kelo::video::DecoderStatus> status;  // none without a player
};

void transport_bar(const TransportInputs& in, VideoWindow& window, double& cursor,
                   const Dataset& session, VideoPaneAction& action);

// The warning row while the cursor lies outside the video by `gap_s`, with the hint about
// clocks set to local time from a quarter of an hour.
void outside_video_notice(double gap_s);

// The speed list, 56 points wide; choosing an entry sets `rate`.
void playback_speed_choices(double& rate, std::uint64_t view_id);

// The right end of the bar: the close cross, then one more view for a 360 video.
void view_buttons(bool spherical, VideoPaneAction& action);

}  // namespace vexo
