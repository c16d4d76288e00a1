#pragma once
// A shell script standing in for an external tool, written by the test.

#include <filesystem>
#include <fstream>
#include <string>

namespace vexo::testing {

inline std::filesystem::path write_stand_in(const std::filesystem::path& path,
                                            const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

}  // namespace vexo::testing
