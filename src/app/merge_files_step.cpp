/*
 * Raises the merge window's open flag in the shared dialog state.
 */
#include "app/merge_files_step.h"

namespace vexo {

void open_merge_window(AppState& state) { state.dialogs.merge.open = true; }

void merge_files_step(AppState& state) { (void)state; }

}  // namespace vexo
