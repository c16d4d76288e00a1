#pragma once
// A long-lived worker thread that serves requests the UI thread posts (a tile to fetch, a
// frame to decode, a sound to play) and hands back one reply for each, which the frame
// polls without blocking. The thread waits for requests between them, so an idle service
// costs nothing. The serving function owns what it reads (it is moved into the thread):
// dropping the service asks it to stop and retires its thread (base/thread_retirement.h),
// so the drop never waits for a request being served; from the drop on, replies are thrown
// away and the frame is never woken again.
//
//   Service<Key, Image> tiles({.serve = fetch, .wake = ask_for_a_frame},
//                             {.newest_first = true, .max_waiting = 1024});
//   tiles.post(key);                                          // UI thread
//   ... every frame:  for (auto got = tiles.try_receive(); got.value; got = tiles.try_receive())
//                       install(*got.value);

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include "base/channel.h"
#include "base/thread_retirement.h"

namespace vexo {

template <typename Request, typename Reply>
struct ServiceCalls {
  // On the service's thread: the reply to one request. Should return soon once `stop` is
  // requested; a reply made after the stop is thrown away, and a request whose serving
  // throws gets none.
  std::function<Reply(Request, const std::stop_token& stop)> serve;
  // On the service's thread, once a reply is ready to be taken: asks for a frame. Never
  // called once the service's drop has returned, so it may reach its caller's state.
  std::function<void()> wake;
  // Whether a reply changes what the frame shows (none: every reply does); only those wake.
  std::function<bool(const Reply&)> shown;
};

struct ServiceQueue {
  bool newest_first = false;    // the newest waiting request is served first
  std::size_t max_waiting = 0;  // past it the oldest waiting request is dropped; 0: no bound
};

template <typename Request, typename Reply>
class Service {
 public:
  explicit Service(ServiceCalls<Request, Reply> calls, ServiceQueue queue = {})
      : core_(std::make_shared<Core>(queue, std::move(calls.wake))) {
    auto [tx, rx] = make_channel<Reply>();
    receiver_.emplace(std::move(rx));
    thread_ = RetiringThread(
        std::jthread([core = core_, tx = std::move(tx), serve = std::move(calls.serve),
                      shown = std::move(calls.shown)](std::stop_token stop) mutable {
          run(*core, tx, serve, shown, stop);
        }));
  }
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  ~Service() {
    {
      const std::lock_guard lock(core_->wake_mutex);
      core_->wake = nullptr;  // a wake under way ends before this
    }
    thread_.request_stop();
  }

  // Queues a request; the thread serves it after those before it (or first, newest_first).
  // The waiting request dropped to keep within `max_waiting`, if one was.
  std::optional<Request> post(Request request) {
    std::optional<Request> dropped;
    {
      const std::lock_guard lock(core_->mutex);
      auto& waiting = core_->waiting;
      if (core_->queue.newest_first) {
        waiting.push_front(std::move(request));
      } else {
        waiting.push_back(std::move(request));
      }
      if (core_->queue.max_waiting > 0 && waiting.size() > core_->queue.max_waiting) {
        if (core_->queue.newest_first) {
          dropped.emplace(std::move(waiting.back()));
          waiting.pop_back();
        } else {
          dropped.emplace(std::move(waiting.front()));
          waiting.pop_front();
        }
      }
    }
    core_->ready.notify_one();
    return dropped;
  }

  // Never blocks: the next reply, in the order they were made.
  Received<Reply> try_receive() { return receiver_->try_receive(); }

 private:
  struct Core {
    Core(ServiceQueue q, std::function<void()> w) : queue(q), wake(std::move(w)) {}
    const ServiceQueue queue;
    std::mutex mutex;
    std::condition_variable_any ready;  // a request was posted, or a stop asked for
    std::deque<Request> waiting;        // served from the front
    std::mutex wake_mutex;
    std::function<void()> wake;  // cleared by the drop
  };

  static void run(Core& core, Sender<Reply>& tx,
                  std::function<Reply(Request, const std::stop_token&)>& serve,
                  std::function<bool(const Reply&)>& shown, const std::stop_token& stop) {
    while (true) {
      std::optional<Request> request;
      {
        std::unique_lock lock(core.mutex);
        if (!core.ready.wait(lock, stop, [&] { return !core.waiting.empty(); })) return;
        request.emplace(std::move(core.waiting.front()));
        core.waiting.pop_front();
      }
      std::optional<Reply> reply;
      try {
        reply.emplace(serve(std::move(*request), stop));
      } catch (...) {
        continue;  // a request whose serving threw gets no reply; the service goes on
      }
      if (stop.stop_requested()) return;
      const bool wakes = !shown || shown(*reply);
      if (!tx.send(std::move(*reply)) || !wakes) continue;
      const std::lock_guard lock(core.wake_mutex);
      if (core.wake) core.wake();
    }
  }

  std::shared_ptr<Core> core_;
  std::optional<Receiver<Reply>> receiver_;
  RetiringThread thread_;
};

}  // namespace vexo
