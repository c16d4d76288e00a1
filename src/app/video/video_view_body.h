#pragma once
// One view of the attached video drawn in the space the caller gives it (a tile or its
// floating window), with the cursor carried across the joined laps on the way in and out.

#include <cstdint>
#include <functional>
#include <optional>

#include "session/loading/loaded_session.h"
#include "video_view/video_pane.h"

namespace vexo {

struct VideoViewResult {
  VideoPaneAction action = VideoPaneAction::None;
  std::optional<double> cursor;  // where the view moved the cursor (on the shown axis)
};

// What draws the view: the video pane; tests give a fake.
using VideoPaneBody = std::function<VideoPaneAction(VideoWindow& window, const Dataset& session,
                                                    double& cursor, std::uint64_t view_id)>;

// `cursor` is the cursor on the shown axis as the views before this one left it. Nothing
// is drawn without a session, whose time base the video works on.
VideoViewResult video_view_body(VideoWindow& window, const LoadedSession& loaded, double cursor,
                                std::uint64_t view_id, const VideoPaneBody& body = video_pane_ui);

// "Vidéo · {direction}", the direction empty when the view is gone.
std::string video_view_title(const VideoWindow* window, std::uint64_t view_id);

}  // namespace vexo
