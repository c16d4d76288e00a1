#pragma once
// The standard output of a command run through the shell, for the oracles the probe tests
// ask at test time (ffprobe, gst-discoverer-1.0).

#include <stdio.h>

#include <cstdio>
#include <string>

namespace kelo::video::testing {

inline std::string tool_output(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

inline std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace kelo::video::testing
