#pragma once
// Windows and players for the controls' rules: a player without a decoding thread whose
// status, duration and counts the test sets, and a session time base.

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "data/dataset.h"
#include "video_model/video_window.h"
#include "video_player/player_rig.h"

namespace vexo::testing {

struct PlayerLook {
  double duration_s = 30.0;
  std::optional<std::string> backend_label;
  std::optional<std::string> error;
  std::uint64_t skipped_frames = 0;
  std::size_t tracks = 1;
};

// The rig's channels close with the player: nothing decodes, nothing is waited for.
inline VideoPlayer controls_player(const PlayerLook& look = {}) {
  PlayerRig rig = make_player_rig(look.duration_s, 0, look.tracks);
  rig.player.status->status.backend_label = look.backend_label;
  rig.player.status->status.error = look.error;
  rig.player.skipped_frames = look.skipped_frames;
  return std::move(rig.player);
}

inline VideoWindow controls_window(bool spherical = false) {
  VideoWindow window;
  window.spherical = spherical;
  window.path = "/videos/GS010042.360";
  add_video_view(window);
  return window;
}

inline VideoPlace controls_place(bool spherical, std::filesystem::path path = "/videos/lap.360") {
  VideoPlace place;
  place.source.spherical = spherical;
  place.source.path = std::move(path);
  return place;
}

inline Dataset session_with_times(std::initializer_list<double> times) {
  Dataset ds;
  ds.time.assign(times.begin(), times.end());
  return ds;
}

}  // namespace vexo::testing
