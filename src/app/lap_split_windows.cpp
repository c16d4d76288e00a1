/*
 * Takes the application state and returns without reading or changing it.
 */
#include "app/lap_split_windows.h"

namespace vexo {

void show_lap_split_windows(AppState& state) {
  (void)state;
}

}  // namespace vexo
