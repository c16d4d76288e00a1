#pragma once
// A file's extension compared the way camera files name theirs: any ASCII letter case.

#include <filesystem>
#include <string>
#include <string_view>

namespace vexo {

inline bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// `ext` without its dot ("lrv").
inline bool has_extension(const std::filesystem::path& path, std::string_view ext) {
  const std::string own = path.extension().string();
  return !own.empty() && equals_ignoring_ascii_case(std::string_view(own).substr(1), ext);
}

}  // namespace vexo
