/*
 * Both overloads point into the record's own optionals, so the pointer is invalid once that
 * optional is reset.
 */
#include "session/loading/loaded_session.h"

namespace vexo {

const Dataset* shown_dataset(const LoadedSession& loaded) {
  if (loaded.lap_view) return &*loaded.lap_view;
  if (loaded.session) return &*loaded.session;
  return nullptr;
}

Dataset* shown_dataset(LoadedSession& loaded) {
  if (loaded.lap_view) return &*loaded.lap_view;
  if (loaded.session) return &*loaded.session;
  return nullptr;
}

}  // namespace vexo
