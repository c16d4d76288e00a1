#pragma once
// The elevation services' stand-in (elevation_server.py) shared by a suite, and a service
// pointed at one of its scenarios whose waits are recorded instead of slept.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "map_model/elevation_service.h"
#include "net/https_client.h"
#include "net/local_http_server.h"

namespace vexo::testing {

// The plane the stand-in answers from.
inline double plane_height(double lat, double lon) {
  return 250.0 + 40.0 * lat - 15.0 * lon;
}

class ElevationServerSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new LocalHttpServer(VEXO_SOURCE_DIR "/tests/map_model/elevation_server.py");
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->running()); }

  // Both services at the scenario, in a run of its own; the waits land in `waits`.
  ElevationService service(const std::string& scenario) {
    run_ = "r" + std::to_string(++runs_);
    scenario_ = scenario;
    const std::string base = server_->url("/" + scenario + "/" + run_);
    ElevationService s = elevation_service(base, base);
    auto waits = waits_;
    waits->clear();
    s.sleep = [waits](std::chrono::milliseconds d, std::stop_token) {
      waits->push_back(d);
      return true;
    };
    return s;
  }
  // The query strings the last run's service received.
  std::vector<std::string> queries() const {
    HttpRequest r;
    r.url = server_->url("/log/" + scenario_ + "/" + run_);
    auto reply = https_get(r);
    std::vector<std::string> out;
    if (!reply) return out;
    std::string text(reply->body.begin(), reply->body.end());
    std::size_t at = 0;
    while (at <= text.size() && !text.empty()) {
      const std::size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }
  std::vector<std::chrono::milliseconds> waits() const { return *waits_; }

  static inline LocalHttpServer* server_ = nullptr;
  static inline int runs_ = 0;

 private:
  std::shared_ptr<std::vector<std::chrono::milliseconds>> waits_ =
      std::make_shared<std::vector<std::chrono::milliseconds>>();
  std::string run_;
  std::string scenario_;
};

}  // namespace vexo::testing
