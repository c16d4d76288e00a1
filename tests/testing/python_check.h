#pragma once
// Runs an independent Python checker of the tests/fixtures folder on a file the program
// wrote, with the system's Python: `python3 tests/fixtures/<script> --check <file>`.

#include <stdio.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace vexo::testing {

// What the checker printed (its errors included), followed by "\nexit status N" when it
// failed.
inline std::string run_python_check(std::string_view script, const std::filesystem::path& file) {
  const std::string cmd = "/usr/bin/python3 '" VEXO_SOURCE_DIR "/tests/fixtures/" +
                          std::string(script) + "' --check '" + file.string() + "' 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = ::pclose(p);
  if (status != 0) out += "\nexit status " + std::to_string(status);
  return out;
}

}  // namespace vexo::testing
