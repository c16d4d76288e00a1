#pragma once
// Where the threads of dropped jobs and services go to end. Dropping work on the UI thread
// must not wait for it, yet no thread may be left unjoined: a dropped thread is asked to stop
// and handed to one joiner thread, which joins the retired threads in turn. The work owns
// its inputs (it is moved into its thread), so it may end after whoever started it.
//
// At exit, `join_retired_threads()` (the program's last step, and the joiner's own end)
// waits for every retired thread, so none runs on past the program.

#include <thread>
#include <utility>

namespace vexo {

// Asks `thread` to stop and has it joined off the calling thread. A thread that is not
// joinable is simply dropped. Never blocks on the thread itself.
void retire_thread(std::jthread thread) noexcept;

// Returns once every thread retired before the call has ended and been joined.
void join_retired_threads();

// A thread that is retired, rather than joined, when it is dropped or replaced.
class RetiringThread {
 public:
  RetiringThread() = default;
  explicit RetiringThread(std::jthread thread) : thread_(std::move(thread)) {}
  RetiringThread(RetiringThread&&) noexcept = default;
  RetiringThread& operator=(RetiringThread&& other) noexcept {
    if (this != &other) {
      retire_thread(std::move(thread_));
      thread_ = std::move(other.thread_);
    }
    return *this;
  }
  RetiringThread(const RetiringThread&) = delete;
  RetiringThread& operator=(const RetiringThread&) = delete;
  ~RetiringThread() { retire_thread(std::move(thread_)); }

  // Asks the thread's work to stop, without waiting for it.
  void request_stop() { thread_.request_stop(); }

 private:
  std::jthread thread_;
};

}  // namespace vexo
