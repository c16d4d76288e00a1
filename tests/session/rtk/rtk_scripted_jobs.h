#pragma once
// The GPS alignment window's two jobs played by the test: each start is recorded and its
// sending end kept, so the test sends the catalogue or the run's messages when it likes, or
// drops the sender to play a worker that ended without answering.

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "session/rtk/rtk_jobs.h"

namespace vexo::testing {

struct ScriptedRtkJobs {
  std::optional<Sender<Result<rtk::BaseCatalogue>>> search_tx;
  std::optional<Sender<rtk::RtkMessage>> run_tx;
  std::vector<std::pair<double, double>> searched;  // lat, lon of each search
  std::vector<rtk::RtkRequest> requests;
  std::vector<rtk::BaseStation> bases_run;
  std::vector<std::vector<rtk::BaseStation>> nearby_run;

  RtkJobStarters starters() {
    RtkJobStarters s;
    s.search = [this](const rtk::RtkAddresses&, double lat, double lon) {
      auto [tx, rx] = make_channel<Result<rtk::BaseCatalogue>>();
      search_tx.emplace(std::move(tx));
      searched.emplace_back(lat, lon);
      return BackgroundJob<rtk::BaseCatalogue>(std::move(rx), std::jthread());
    };
    s.run = [this](const rtk::RtkAddresses&, rtk::BaseStation base,
                   std::vector<rtk::BaseStation> nearby, rtk::RtkRequest request) {
      auto [tx, rx] = make_channel<rtk::RtkMessage>();
      run_tx.emplace(std::move(tx));
      bases_run.push_back(std::move(base));
      nearby_run.push_back(std::move(nearby));
      requests.push_back(request);
      return MessageJob<rtk::RtkMessage>(std::move(rx), std::jthread());
    };
    return s;
  }
  void send(rtk::RtkMessage m) {
    if (run_tx) {
      run_tx->send(std::move(m));
    } else {
      ADD_FAILURE() << "no run was started";
    }
  }
  void send_catalogue(Result<rtk::BaseCatalogue> c) {
    if (search_tx) {
      search_tx->send(std::move(c));
    } else {
      ADD_FAILURE() << "no search was started";
    }
  }
};

inline rtk::BaseStation scripted_base(const char* id, double km, bool archive,
                                      rtk::BaseNetwork network = rtk::BaseNetwork::Euref) {
  rtk::BaseStation b;
  b.id = id;
  b.info = archive ? "30 s" : "temps réel (NTRIP) seulement";
  b.distance_km = km;
  b.has_archive = archive;
  b.network = network;
  return b;
}

}  // namespace vexo::testing
