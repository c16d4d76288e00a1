#include "app/alias_glossary_windows.h"

// Placeholder until the windows land.
namespace vexo {

void alias_window_step(AppState&) {}
void glossary_window_step(AppState&) {}

}  // namespace vexo
