/*
 * Accepts the panel stack and the state, and uses neither.
 */
#include "app/lap_strip_step.h"

namespace vexo {

void lap_strip_step(fw::PanelStack& panels, AppState& state) {
  (void)panels;
  (void)state;
}

}  // namespace vexo
