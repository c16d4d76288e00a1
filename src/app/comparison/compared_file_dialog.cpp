/*
 * Offers the comparison's own file filters in the native dialog and returns its answer unchanged.
 */
#include "app/comparison/compared_file_dialog.h"

#include "session/comparison/compared_files.h"

namespace vexo {

std::optional<std::filesystem::path> ask_compared_file(fw::FileDialogs* dialogs) {
  if (!dialogs) return std::nullopt;
  return dialogs->open_file(compared_file_filters());
}

}  // namespace vexo
