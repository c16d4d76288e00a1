#include "video_monitor/tool_run.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/child_process.h"

namespace vexo {

namespace {

// How often a run looks at its stop request while the tool is silent.
constexpr int kStopCheckMs = 100;

}  // namespace

std::optional<ToolOutput> run_tool(const std::filesystem::path& program,
                                   const std::vector<std::string>& args,
                                   const std::stop_token& stop) {
  auto child = spawn_child(program, args);
  if (!child) return std::nullopt;
  const UniqueFd out = child->take_stdout();
  const UniqueFd err = child->take_stderr();
  ToolOutput output;
  // Both pipes at once: a tool that fills one while the other is read would stall.
  std::string* sinks[2] = {&output.out, &output.err};
  pollfd fds[2] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
  int open = 2;
  char chunk[4096];
  while (open > 0) {
    if (stop.stop_requested()) return std::nullopt;  // the child is killed as it is dropped
    const int ready = ::poll(fds, 2, kStopCheckMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;  // poll skips negative descriptors
        --open;
      }
    }
  }
  output.status = child->wait();
  return output;
}

}  // namespace vexo
