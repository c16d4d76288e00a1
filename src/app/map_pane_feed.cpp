#include "app/map_pane_feed.h"

namespace vexo {

void map_pane_feed(AppState& state) {}

}  // namespace vexo
