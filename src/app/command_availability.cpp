/*
 * Tells from the application state whether a command can be offered. Three of the answers are
 * false whatever the state, and the delta channels need both a session and compare mode.
 */
#include "app/command_availability.h"

namespace vexo {

bool has_session(const AppState& state) {
  return state.loaded.session.has_value();
}

bool video_import_available(const AppState&) {
  return false;
}

bool sound_engine_speed_available(const AppState&) {
  return false;
}

bool engine_speed_estimator_available(const AppState& state) {
  return state.media.video.has_value();
}

bool delta_channels_available(const AppState& state) {
  return has_session(state) && state.compare.compare_mode;
}

bool user_guide_available() {
  return false;
}

}  // namespace vexo
