#pragma once
// A child process run from an argument vector (never through a shell), with standard input
// from the null device and its standard output and error as pipes the caller reads. Dropping
// it kills the child and waits for it, so no child outlives its owner.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace vexo {

// A file descriptor closed with its owner.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();

 private:
  int fd_ = -1;
};

struct ChildPipes {
  bool capture_stdout = true;
  bool capture_stderr = true;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { release(); }

  // The read ends of the captured pipes, each handed over once.
  UniqueFd take_stdout();
  UniqueFd take_stderr();

  bool running() const { return pid_ > 0; }
  // Kills the child (an error, such as a child already gone, is ignored) and waits for it.
  void release();
  // Waits for the child to end by itself; its exit status, or 128 + the signal that ended it.
  int wait();
  // The same status when the child has ended, without waiting for it; nothing while it runs.
  std::optional<int> try_wait();
  // The signal that ended a reaped child, or nothing when it exited by itself or still runs.
  std::optional<int> ending_signal() const { return ending_signal_; }

 private:
  friend Result<ChildProcess> spawn_child(const std::filesystem::path&,
                                          const std::vector<std::string>&, ChildPipes);
  int pid_ = -1;
  std::optional<int> exit_status_;  // once reaped
  std::optional<int> ending_signal_;
  UniqueFd stdout_;
  UniqueFd stderr_;
};

// Everything left to read from the descriptor, up to its end or a read error; interrupted
// reads are retried.
std::string read_to_end(const UniqueFd& fd);

// `args` are the arguments after the program's name. The error is the system's text.
Result<ChildProcess> spawn_child(const std::filesystem::path& program,
                                 const std::vector<std::string>& args, ChildPipes pipes = {});

}  // namespace vexo
