#pragma once
// One run of an external tool to its end, for the monitor's probes: a tool that cannot be
// started gives nothing, never a message.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexo {

struct ToolOutput {
  int status = 0;  // exit status, or 128 + the ending signal
  std::string out;
  std::string err;
};

std::optional<ToolOutput> run_tool(const std::filesystem::path& program,
                                   const std::vector<std::string>& args);

}  // namespace vexo
