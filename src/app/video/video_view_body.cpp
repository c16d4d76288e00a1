/*
 * Draws one video view through a replaceable body, giving it a local copy of the cursor on the
 * session's own times and translating any move back to the shown axis.
 */
#include "app/video/video_view_body.h"

#include <fmt/format.h>

#include "i18n/i18n.h"
#include "session/video/video_cursor.h"
#include "session/video/video_views.h"
#include "video_model/view_label.h"

namespace vexo {

VideoViewResult video_view_body(VideoWindow& window, const LoadedSession& loaded, double cursor,
                                std::uint64_t view_id, const VideoPaneBody& body) {
  VideoViewResult out;
  if (!loaded.session) return out;
  // The value before drawing stays beside `t`, which the body may change, because the way back
  // takes both.
  const double given = video_cursor_in(loaded, cursor);
  double t = given;
  out.action = body(window, *loaded.session, t, view_id);
  out.cursor = video_cursor_back(loaded, cursor, given, t, window.playing);
  return out;
}

std::string video_view_title(const VideoWindow* window, std::uint64_t view_id) {
  // A null window ends like a missing view: the title keeps its first part.
  const VideoView* view = window ? find_video_view(*window, view_id) : nullptr;
  return fmt::format("{} · {}", translate("Vidéo", "Video"),
                     view ? view_direction_label(*view) : std::string());
}

}  // namespace vexo
