#pragma once
// One run of an external tool to its end, for the monitor's probes: a tool that cannot be
// started gives nothing, never a message, and so does a run cut short by a stop request,
// which kills the tool (a tool hung on a broken driver must not hold up the program's exit).

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vexo {

struct ToolOutput {
  int status = 0;  // exit status, or 128 + the ending signal
  std::string out;
  std::string err;
};

std::optional<ToolOutput> run_tool(const std::filesystem::path& program,
                                   const std::vector<std::string>& args,
                                   const std::stop_token& stop = {});

}  // namespace vexo
