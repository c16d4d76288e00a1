#pragma once
// The OpenF1 tests' local service (tests/f1/openf1_server.py): the recorded answers of
// realdata/openf1 and answers made from them under /v1, fault paths under /fault, and
// request counters. Run as a child process that stops when its stdin closes, so it dies with
// the test even on a crash.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../net/local_http_server.h"
#include "net/https_client.h"

namespace vexo::testing {

class OpenF1TestServer {
 public:
  OpenF1TestServer()
      : process_(VEXO_SOURCE_DIR "/tests/f1/openf1_server.py", {VEXO_REALDATA_DIR "/openf1"}) {}

  bool running() const { return process_.running(); }
  int port() const { return process_.port(); }
  std::string url(std::string_view path) const { return process_.url(std::string(path)); }
  // The api base of the service: "http://127.0.0.1:<port>/v1".
  std::string api_base() const { return url("/v1"); }
  // An api base whose every request goes through one fault, e.g. "notjson", "429once",
  // "status/404" or "fail/503/6/none" (see the script's paths).
  std::string fault_base(std::string_view fault) const {
    return url("/fault/" + std::string(fault) + "/v1");
  }

  // How many requests of exactly this path and query (e.g. "/v1/meetings?year=2025") were
  // served since the last reset; -1 when the server cannot be asked.
  long count(std::string_view path) const { return ask("/count?path=" + encoded(path)); }
  // How many requests were served in all since the last reset.
  long total() const { return ask("/count"); }
  // The paths and queries served since the last reset, in the order received.
  std::vector<std::string> log() const {
    std::vector<std::string> paths;
    HttpRequest request;
    request.url = url("/log");
    const auto reply = https_get(request);
    if (!reply) return paths;
    std::string line;
    for (const auto byte : reply->body) {
      if (byte != '\n') {
        line += static_cast<char>(byte);
        continue;
      }
      paths.push_back(std::move(line));
      line.clear();
    }
    return paths;
  }
  // Counters, log and fault states back to zero.
  void reset() const { ask("/reset"); }

  void stop() { process_.stop(); }

 private:
  long ask(const std::string& path) const {
    HttpRequest request;
    request.url = url(path);
    auto reply = https_get(request);
    if (!reply || reply->status != 200) return -1;
    const std::string text(reply->body.begin(), reply->body.end());
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? -1 : value;
  }
  static std::string encoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
      if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
        out += static_cast<char>(c);
      } else {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
    return out;
  }

  LocalHttpServer process_;
};

// A suite sharing one server (starting Python costs more than most cases), its counters and
// fault states reset before each case.
class OpenF1ServerSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new OpenF1TestServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(server_->running());
    server_->reset();
  }

  static inline OpenF1TestServer* server_ = nullptr;
};

}  // namespace vexo::testing
