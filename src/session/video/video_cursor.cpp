/*
 * Translates the cursor between the shown axis and the session time the video plays. With a lap
 * view loaded, both directions go through the joined segments; without one, the two times are the
 * same number.
 */
#include "session/video/video_cursor.h"

#include <cmath>

#include "video_model/video_clocks.h"

namespace vexo {

double video_cursor_in(const LoadedSession& loaded, double cursor) {
  if (!loaded.lap_view) return cursor;
  return joined_to_session_time(loaded.joined_segments, cursor);
}

std::optional<double> video_cursor_back(const LoadedSession& loaded, double cursor, double given,
                                        double returned, bool& playing) {
  // Written as a negated test so that a NaN difference also counts as no move.
  if (!(std::abs(returned - given) > 1e-9)) return std::nullopt;
  if (!loaded.lap_view) return returned;
  const JoinedCursor back = session_to_joined_time(loaded.joined_segments, loaded.joined_total_s,
                                                   returned, cursor, playing);
  if (back.stop_playing) playing = false;
  return back.cursor;
}

}  // namespace vexo
