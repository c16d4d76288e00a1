#pragma once
// The hand-over from a background job to the UI thread: a worker sends, the frame polls
// without ever blocking and learns when the worker is gone.
//
//   auto [tx, rx] = make_channel<Result<Dataset>>();
//   std::jthread worker([tx = std::move(tx)]() mutable { tx.send(work()); });  // kept, joined
//   ... every frame:  if (auto got = rx.try_receive(); got.value) use(*got.value);
//                     else if (got.closed) drop the receiver;

#include <condition_variable>
#include <cstddef>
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

namespace vexo {

// A channel that holds at most `capacity` values: its sender waits for room, so a producer
// that runs ahead of its consumer (a decoder ahead of the screen) uses no more memory than
// that. Either end learns when the other is gone: a blocked send returns once the receiver
// is dropped, and the receiver sees the channel closed once the sender is dropped and the
// queue is empty.
//
//   auto [tx, rx] = make_bounded_channel<Frame>(8);
//   worker:  while (auto f = decode()) if (!tx.send(std::move(*f))) break;  // receiver gone
//   frame:   if (auto got = rx.try_receive(); got.value) show(*got.value);

namespace detail {
template <typename T>
struct BoundedCore {
  explicit BoundedCore(std::size_t cap) : capacity(cap > 0 ? cap : 1) {}
  std::mutex mutex;
  std::condition_variable room;   // a value was taken, or the receiver left
  std::condition_variable ready;  // a value was queued, or the sender left
  std::deque<T> queue;
  const std::size_t capacity;
  bool sender_gone = false;
  bool receiver_gone = false;
};
}  // namespace detail

enum class TrySend { sent, full, closed };

template <typename T>
class BoundedSender {
 public:
  explicit BoundedSender(std::shared_ptr<detail::BoundedCore<T>> core) : core_(std::move(core)) {}
  BoundedSender(BoundedSender&&) noexcept = default;
  BoundedSender& operator=(BoundedSender&& other) noexcept {
    if (this != &other) {
      close();
      core_ = std::move(other.core_);
    }
    return *this;
  }
  BoundedSender(const BoundedSender&) = delete;
  BoundedSender& operator=(const BoundedSender&) = delete;
  ~BoundedSender() { close(); }

  // Waits while the channel is full. False (the value dropped) once the receiver is gone.
  bool send(T value) {
    if (!core_) return false;
    std::unique_lock lock(core_->mutex);
    core_->room.wait(lock, [&] {
      return core_->receiver_gone || core_->queue.size() < core_->capacity;
    });
    if (core_->receiver_gone) return false;
    core_->queue.push_back(std::move(value));
    core_->ready.notify_one();
    return true;
  }

  // Never waits. `value` is moved from only when the answer is `sent`.
  TrySend try_send(T& value) {
    if (!core_) return TrySend::closed;
    const std::lock_guard lock(core_->mutex);
    if (core_->receiver_gone) return TrySend::closed;
    if (core_->queue.size() >= core_->capacity) return TrySend::full;
    core_->queue.push_back(std::move(value));
    core_->ready.notify_one();
    return TrySend::sent;
  }

  bool receiver_gone() const {
    if (!core_) return true;
    const std::lock_guard lock(core_->mutex);
    return core_->receiver_gone;
  }

 private:
  void close() {
    if (!core_) return;
    {
      const std::lock_guard lock(core_->mutex);
      core_->sender_gone = true;
    }
    core_->ready.notify_all();
    core_.reset();
  }
  std::shared_ptr<detail::BoundedCore<T>> core_;
};

template <typename T>
class BoundedReceiver {
 public:
  BoundedReceiver() = default;  // a channel that is already closed
  explicit BoundedReceiver(std::shared_ptr<detail::BoundedCore<T>> core)
      : core_(std::move(core)) {}
  BoundedReceiver(BoundedReceiver&&) noexcept = default;
  BoundedReceiver& operator=(BoundedReceiver&& other) noexcept {
    if (this != &other) {
      close();
      core_ = std::move(other.core_);
    }
    return *this;
  }
  BoundedReceiver(const BoundedReceiver&) = delete;
  BoundedReceiver& operator=(const BoundedReceiver&) = delete;
  ~BoundedReceiver() { close(); }

  // Never waits.
  Received<T> try_receive() {
    Received<T> out;
    if (!core_) {
      out.closed = true;
      return out;
    }
    {
      const std::lock_guard lock(core_->mutex);
      if (!core_->queue.empty()) {
        out.value = std::move(core_->queue.front());
        core_->queue.pop_front();
      }
      out.closed = !out.value && core_->sender_gone;
    }
    if (out.value) core_->room.notify_one();
    return out;
  }

  // Waits for the next value; none once the sender is gone and the queue is empty. For a
  // consumer thread that has nothing else to do (an encoder waiting for frames).
  std::optional<T> receive() {
    if (!core_) return std::nullopt;
    std::optional<T> out;
    {
      std::unique_lock lock(core_->mutex);
      core_->ready.wait(lock, [&] { return core_->sender_gone || !core_->queue.empty(); });
      if (core_->queue.empty()) return std::nullopt;
      out = std::move(core_->queue.front());
      core_->queue.pop_front();
    }
    core_->room.notify_one();
    return out;
  }

 private:
  // The values still queued are dropped with the receiver, outside the lock: a frame's
  // buffer may go back to its pool.
  void close() {
    if (!core_) return;
    std::deque<T> left;
    {
      const std::lock_guard lock(core_->mutex);
      core_->receiver_gone = true;
      left.swap(core_->queue);
    }
    core_->room.notify_all();
    core_.reset();
  }
  std::shared_ptr<detail::BoundedCore<T>> core_;
};

template <typename T>
std::pair<BoundedSender<T>, BoundedReceiver<T>> make_bounded_channel(std::size_t capacity) {
  auto core = std::make_shared<detail::BoundedCore<T>>(capacity);
  return {BoundedSender<T>(core), BoundedReceiver<T>(core)};
}

}  // namespace vexo
