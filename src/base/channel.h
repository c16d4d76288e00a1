#pragma once
// The hand-over from a background job to the UI thread: a worker sends, the frame polls
// without ever blocking and learns when the worker is gone.
//
//   auto [tx, rx] = make_channel<Result<Dataset>>();
//   std::jthread worker([tx = std::move(tx)]() mutable { tx.send(work()); });  // kept, joined
//   ... every frame:  if (auto got = rx.try_receive(); got.value) use(*got.value);
//                     else if (got.closed) drop the receiver;

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vexo {

namespace detail {
template <typename T>
struct ChannelCore {
  std::mutex mutex;
  std::deque<T> queue;
  bool sender_gone = false;
};
}  // namespace detail

template <typename T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    close();
    core_ = std::move(other.core_);
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { close(); }

  // False once the receiver was dropped (its job was abandoned).
  bool send(T value) {
    if (!core_) return false;
    const std::lock_guard lock(core_->mutex);
    if (core_.use_count() == 1) return false;
    core_->queue.push_back(std::move(value));
    return true;
  }

 private:
  void close() {
    if (!core_) return;
    {
      const std::lock_guard lock(core_->mutex);
      core_->sender_gone = true;
    }
    core_.reset();
  }
  std::shared_ptr<detail::ChannelCore<T>> core_;
};

template <typename T>
struct Received {
  std::optional<T> value;
  bool closed = false;  // nothing more will come: the sender is gone and the queue is empty
};

template <typename T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&&) noexcept = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  Received<T> try_receive() {
    Received<T> out;
    if (!core_) {
      out.closed = true;
      return out;
    }
    const std::lock_guard lock(core_->mutex);
    if (!core_->queue.empty()) {
      out.value = std::move(core_->queue.front());
      core_->queue.pop_front();
    }
    out.closed = !out.value && core_->sender_gone;
    return out;
  }

 private:
  std::shared_ptr<detail::ChannelCore<T>> core_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto core = std::make_shared<detail::ChannelCore<T>>();
  return {Sender<T>(core), Receiver<T>(core)};
}

}  // namespace vexo
