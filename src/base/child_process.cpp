/*
 * Starts a program with posix_spawn and ties its process and pipe ends to an object that kills and
 * reaps it when released. spawn_child builds the argument vector, the pipes and the descriptor
 * setup, then hands the pid and read ends to the ChildProcess. From there wait, try_wait and
 * release share one reaping helper and set the pid to -1 once the child is reaped, while the
 * stored status stays readable.
 */
#include "base/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace vexo {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this check, self-assignment would close the descriptor and then take back -1.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// The source is left with pid -1, so its destructor cannot kill the child that just moved here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exit_status_(std::exchange(other.exit_status_, std::nullopt)),
      ending_signal_(std::exchange(other.ending_signal_, std::nullopt)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = std::exchange(other.pid_, -1);
    exit_status_ = std::exchange(other.exit_status_, std::nullopt);
    ending_signal_ = std::exchange(other.ending_signal_, std::nullopt);
    stdout_ = std::move(other.stdout_);
    stderr_ = std::move(other.stderr_);
  }
  return *this;
}

UniqueFd ChildProcess::take_stdout() {
  return std::move(stdout_);
}
UniqueFd ChildProcess::take_stderr() {
  return std::move(stderr_);
}

namespace {

// Reaps the child into its status and signal; with `block` false, only when it has already
// ended. False while it runs.
bool reap(int pid, bool block, std::optional<int>& exit_status, std::optional<int>& ending_signal) {
  int status = 0;
  for (;;) {
    // waitpid returns 0 only under WNOHANG, when the child is still running.
    const pid_t got = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    if (got == 0) return false;
    if (got == pid) {
      if (WIFEXITED(status)) exit_status = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) {
        // The shell's convention: a child ended by SIGKILL (9) reports 137.
        exit_status = 128 + WTERMSIG(status);
        ending_signal = WTERMSIG(status);
      }
      return true;
    }
    if (errno != EINTR) {
      exit_status = -1;  // not our child any more: nothing to wait for
      return true;
    }
  }
}

}  // namespace

void ChildProcess::release() {
  // The test also matters for kill itself: a pid of -1 would signal every process the user may
  // signal. SIGKILL cannot be caught or ignored, so the blocking reap does not depend on the
  // child's cooperation.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    reap(pid_, true, exit_status_, ending_signal_);
  }
  pid_ = -1;
  stdout_.reset();
  stderr_.reset();
}

// Read captured output before calling this: a child blocked on a full pipe does not end. Later
// calls return the stored status; an object that never had a child gives -1.
int ChildProcess::wait() {
  if (pid_ > 0) {
    reap(pid_, true, exit_status_, ending_signal_);
    pid_ = -1;
  }
  return exit_status_.value_or(-1);
}

std::optional<int> ChildProcess::try_wait() {
  if (pid_ > 0) {
    // A reaped pid may be reused by the system, so it is forgotten at once, lest a later release
    // kill a stranger.
    if (reap(pid_, false, exit_status_, ending_signal_)) pid_ = -1;
  }
  return exit_status_;
}

namespace {

struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

Result<std::pair<UniqueFd, UniqueFd>> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Err(std::strerror(errno));
  return std::pair{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

}  // namespace

// Blocks until every write end is closed. A read error returns what came so far, just as the end
// does.
std::string read_to_end(const UniqueFd& fd) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n > 0) {
      bytes.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return bytes;
    }
  }
}

Result<ChildProcess> spawn_child(const std::filesystem::path& program,
                                 const std::vector<std::string>& args, ChildPipes pipes) {
  std::vector<std::string> argv_text;
  argv_text.reserve(args.size() + 1);
  argv_text.push_back(program.string());
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  // These pointers refer into argv_text, which must not change until the spawn returns; execution
  // needs the closing null.
  std::vector<char*> argv;
  argv.reserve(argv_text.size() + 1);
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Each pipe's ends are close-on-exec: the child gets only the copies dup2 makes, and no
  // other child started meanwhile on another thread inherits them.
  std::optional<std::pair<UniqueFd, UniqueFd>> out_pipe, err_pipe;
  if (pipes.capture_stdout) {
    auto p = make_pipe();
    if (!p) return std::move(p).take_error();
    out_pipe = std::move(*p);
  }
  if (pipes.capture_stderr) {
    auto p = make_pipe();
    if (!p) return std::move(p).take_error();
    err_pipe = std::move(*p);
  }

  FileActions fa;
  posix_spawn_file_actions_addopen(&fa.actions, 0, "/dev/null", O_RDONLY, 0);
  if (out_pipe) posix_spawn_file_actions_adddup2(&fa.actions, out_pipe->second.get(), 1);
  if (err_pipe) posix_spawn_file_actions_adddup2(&fa.actions, err_pipe->second.get(), 2);
  // Actions run in order in the child, so this comes last: the dup2 calls still need the pipe
  // descriptors it closes.
  posix_spawn_file_actions_addclosefrom_np(&fa.actions, 3);

  pid_t pid = -1;
  // glibc reports a failed exec through the return value, so a missing or non-executable
  // program is an error here rather than a child that exits with 127.
  const int rc =
      ::posix_spawn(&pid, argv_text.front().c_str(), &fa.actions, nullptr, argv.data(), environ);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) return Err(std::strerror(rc));

  ChildProcess child;
  child.pid_ = pid;
  // Only the read ends are kept. The parent's write ends close as the pairs go out of scope; while
  // one stayed open, a reader would never see the end.
  if (out_pipe) child.stdout_ = std::move(out_pipe->first);
  if (err_pipe) child.stderr_ = std::move(err_pipe->first);
  return child;
}

}  // namespace vexo
