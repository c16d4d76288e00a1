/*
 * Answers whether a command can run from the state passed in: some need a session, a video or
 * compare mode, while others have a fixed answer.
 */
#include "session/menus/command_availability.h"

namespace vexo {

bool has_session(const LoadedSession& loaded) {
  return loaded.session.has_value();
}

bool video_import_available() {
  return true;
}

bool sound_engine_speed_available() {
  return true;
}

bool engine_speed_estimator_available(const AttachedMedia& media) {
  return media.video.has_value();
}

bool delta_channels_available(const LoadedSession& loaded, const Comparison& compare) {
  return has_session(loaded) && compare.compare_mode;
}

bool user_guide_available() {
  return false;
}

}  // namespace vexo
