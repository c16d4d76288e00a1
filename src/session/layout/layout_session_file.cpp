/*
 * Matches a layout to a session by source text first, and asks the disk only when the texts
 * differ.
 */
#include "session/layout/layout_session_file.h"

#include <filesystem>
#include <system_error>

namespace vexo {

std::optional<std::string> session_file_of(const Dataset& session) {
  if (session.source.empty()) return std::nullopt;
  return session.source;
}

bool layout_belongs_to(const LayoutConfig& layout, const Dataset& session) {
  const std::optional<std::string> file = session_file_of(session);
  if (!layout.session_file || !file) return false;
  if (*layout.session_file == *file) return true;
  // With `ec` a missing file gives false instead of throwing.
  std::error_code ec;
  return std::filesystem::equivalent(*layout.session_file, *file, ec) && !ec;
}

}  // namespace vexo
