/*
 * An empty step that draws nothing and leaves the application state unchanged.
 */
#include "app/georeference_window.h"

namespace vexo {

void georeference_step(AppState&) {}

}  // namespace vexo
