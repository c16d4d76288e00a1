/*
 * Opens the folder browser by setting its flag in AppState.
 */
#include "app/browse_folder_step.h"

namespace vexo {

void open_folder_browser(AppState& state) { state.dialogs.browse.open = true; }

void browse_folder_step(AppState& state) { (void)state; }

}  // namespace vexo
