#include "video_monitor/tool_run.h"

#include "base/child_process.h"

namespace vexo {

std::optional<ToolOutput> run_tool(const std::filesystem::path& program,
                                   const std::vector<std::string>& args) {
  auto child = spawn_child(program, args);
  if (!child) return std::nullopt;
  ToolOutput output;
  // The tools the monitor runs write a few lines at most, far below a pipe's buffer, so
  // reading one pipe to its end before the other cannot stall the child.
  output.out = read_to_end(child->take_stdout());
  output.err = read_to_end(child->take_stderr());
  output.status = child->wait();
  return output;
}

}  // namespace vexo
