#pragma once
// The network tests' plain-http server on 127.0.0.1 (tests/net/local_http_server.py), run as
// a child process. It stops when its stdin closes, so it dies with the test even on a crash.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace vexo::testing {

class LocalHttpServer {
 public:
  LocalHttpServer() : LocalHttpServer(VEXO_SOURCE_DIR "/tests/net/local_http_server.py") {}
  // Another server script of the same habits (port on the first line, ends with its stdin),
  // with its arguments.
  explicit LocalHttpServer(std::string script, std::vector<std::string> args = {}) {
    int to_child[2] = {-1, -1};
    int from_child[2] = {-1, -1};
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    std::string python = "/usr/bin/python3";
    std::vector<char*> argv = {python.data(), script.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const bool spawned =
        posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    stdin_ = to_child[1];
    if (!spawned) {
      pid_ = -1;
      close(from_child[0]);
      return;
    }
    FILE* out = fdopen(from_child[0], "r");
    if (out != nullptr) {
      if (std::fscanf(out, "%d", &port_) != 1) port_ = 0;
      std::fclose(out);
    }
  }
  ~LocalHttpServer() { stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool running() const { return pid_ > 0 && port_ > 0; }
  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  void stop() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

// A suite sharing one server: starting Python costs more than most cases.
class LocalHttpServerSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new LocalHttpServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->running()); }

  static inline LocalHttpServer* server_ = nullptr;
};

}  // namespace vexo::testing
