/*
 * Toolkit-free helpers for the dialogs: one turns a filter's extension into a glob, the other
 * completes the name a save dialog returned.
 */
#include "VexoFramework/platform/file_dialogs.h"

namespace vexo::fw {

std::string case_insensitive_pattern(std::string_view extension) {
  std::string out = "*.";
  for (char c : extension) {
    // ASCII ranges, so the C locale has no say and other bytes pass through unchanged.
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      const char l = lower ? c : static_cast<char>(c - 'A' + 'a');
      out += '[';
      out += l;
      out += static_cast<char>(l - 'a' + 'A');
      out += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      out += '?';
    } else {
      out += c;
    }
  }
  return out;
}

std::filesystem::path with_default_extension(const std::filesystem::path& path,
                                             std::string_view extension) {
  // Any extension counts: "plan.v2" stays as it is, while ".v3d" has none and becomes ".v3d.v3d".
  if (extension.empty() || path.filename().empty() || path.filename().has_extension()) return path;
  std::filesystem::path out = path;
  out += ".";
  out += std::string(extension);
  return out;
}

}  // namespace vexo::fw
