#pragma once
// A slow computation on a worker thread whose result the frame polls (header only: its users
// link the language library, which words the failure texts). The job owns its
// thread: dropping it asks the work to stop and waits for the thread, so no worker outlives
// the state that started it. The worker owns its inputs (the work is moved into it), and
// its exceptions become a failure text rather than ending the program. A result that
// arrives after the job was dropped is thrown away.

#include <concepts>
#include <exception>
#include <new>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "base/channel.h"
#include "base/result.h"
#include "windows/i18n.h"

namespace vexo {

template <typename T>
class BackgroundJob {
 public:
  BackgroundJob(Receiver<Result<T>> receiver, std::jthread thread)
      : receiver_(std::move(receiver)), thread_(std::move(thread)) {}
  // Dropping or replacing a job requests its stop and joins its thread (std::jthread).
  BackgroundJob(BackgroundJob&&) noexcept = default;
  BackgroundJob& operator=(BackgroundJob&&) noexcept = default;
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;
  ~BackgroundJob() = default;

  // Asks work that takes a std::stop_token to end early, without waiting for it.
  void request_stop() { thread_.request_stop(); }

  // Never blocks; exactly one message arrives, after which the job reports closed.
  Received<Result<T>> try_receive() { return receiver_.try_receive(); }

 private:
  Receiver<Result<T>> receiver_;  // declared first: outlives the joined thread
  std::jthread thread_;
};

// Runs `work` (returning Result<T>) on the job's own thread. Work that takes a
// std::stop_token is handed the job's, and should return early once a stop is requested:
// dropping a job waits for its work to end.
template <typename T, typename Work>
BackgroundJob<T> start_job(Work work) {
  auto [tx, rx] = make_channel<Result<T>>();
  std::jthread thread([tx = std::move(tx), work = std::move(work)](std::stop_token stop) mutable {
    try {
      if constexpr (std::invocable<Work&, std::stop_token>) {
        tx.send(work(stop));
      } else {
        tx.send(work());
      }
    } catch (const std::bad_alloc&) {
      tx.send(Err(std::string(translate("Mémoire insuffisante.", "Out of memory."))));
    } catch (const std::exception& e) {
      tx.send(Err(std::string(e.what())));
    } catch (...) {
      tx.send(Err(std::string(translate("Erreur inattendue.", "Unexpected error."))));
    }
  });
  return BackgroundJob<T>(std::move(rx), std::move(thread));
}

}  // namespace vexo
