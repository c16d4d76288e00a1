/*
 * Reports the editor's reference_open flag as it stands, without changing it.
 */
#include "app/function_reference_window.h"

namespace vexo {

bool show_function_reference_window(VirtualChannelEditor& editor) { return editor.reference_open; }

void formula_reference(std::string_view) {}

}  // namespace vexo
