#pragma once
// A slow computation on a worker thread whose result the frame polls. The job owns its
// thread: dropping it asks the work to stop and retires the thread (base/thread_retirement.h),
// so a drop on the UI thread never waits for the work. The worker owns its inputs (the work
// is moved into it), and its exceptions become a failure rather than ending the program. A
// result that arrives after the job was dropped is thrown away.

#include <concepts>
#include <exception>
#include <new>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "base/channel.h"
#include "base/job_failure.h"
#include "base/result.h"
#include "base/thread_retirement.h"

namespace vexo {

template <typename T>
class BackgroundJob {
 public:
  BackgroundJob(Receiver<Result<T>> receiver, std::jthread thread)
      : receiver_(std::move(receiver)), thread_(std::move(thread)) {}
  // Dropping or replacing a job requests its stop and retires its thread.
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
  Receiver<Result<T>> receiver_;
  RetiringThread thread_;
};

// Runs `work` (returning Result<T>) on the job's own thread. Work that takes a
// std::stop_token is handed the job's, and should return early once a stop is requested:
// the program's exit waits for retired work to end.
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
      tx.send(Err(std::string(kJobOutOfMemory)));
    } catch (const std::exception& e) {
      tx.send(Err(std::string(e.what())));
    } catch (...) {
      tx.send(Err(std::string(kJobUnexpectedError)));
    }
  });
  return BackgroundJob<T>(std::move(rx), std::move(thread));
}

}  // namespace vexo
