#pragma once
// A background job that sends any number of messages (progress, one result per item, an
// end) rather than one result: the frame drains what is ready each frame. Like
// BackgroundJob, the job owns its thread: dropping it requests a stop and retires the
// thread, so the work must return soon once a stop is requested (the program's exit waits
// for it). Its exceptions end the work quietly; the receiver then reports the job closed.

#include <stop_token>
#include <thread>
#include <utility>

#include "base/channel.h"
#include "base/thread_retirement.h"

namespace vexo {

template <typename M>
class MessageJob {
 public:
  MessageJob(Receiver<M> receiver, std::jthread thread)
      : receiver_(std::move(receiver)), thread_(std::move(thread)) {}
  MessageJob(MessageJob&&) noexcept = default;
  MessageJob& operator=(MessageJob&&) noexcept = default;
  MessageJob(const MessageJob&) = delete;
  MessageJob& operator=(const MessageJob&) = delete;
  ~MessageJob() = default;

  // Never blocks: the next message, or closed once the work ended and all was taken.
  Received<M> try_receive() { return receiver_.try_receive(); }

 private:
  Receiver<M> receiver_;
  RetiringThread thread_;
};

// Runs `work(Sender<M>&, std::stop_token)` on the job's own thread. A send returns false
// once the job was dropped.
template <typename M, typename Work>
MessageJob<M> start_message_job(Work work) {
  auto [tx, rx] = make_channel<M>();
  std::jthread thread([tx = std::move(tx), work = std::move(work)](std::stop_token stop) mutable {
    try {
      work(tx, stop);
    } catch (...) {
      // The sender goes with the thread: the receiver learns the job ended.
    }
  });
  return MessageJob<M>(std::move(rx), std::move(thread));
}

}  // namespace vexo
