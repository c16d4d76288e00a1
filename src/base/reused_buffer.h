#pragma once
// A buffer refilled for each background job that reads it, so that large copies land in memory
// that is already mapped. The buffer is lent out whole; while an earlier job still holds it, a
// fresh one is made instead. Whether the last borrower is done is read through a flag its last
// reference clears (release) and the next lend reads (acquire): the refill is ordered after
// every read the borrower made, which a reference count's relaxed read does not promise.

#include <atomic>
#include <memory>

namespace vexo {

template <typename T>
class ReusedBuffer {
 public:
  // The buffer to fill for the next borrower: the kept one when no borrower holds it, else a
  // new one. Handing it to a job is the job's to synchronise (starting a thread does).
  std::shared_ptr<T> lend() {
    if (!slot_ || slot_->lent.load(std::memory_order_acquire)) slot_ = std::make_shared<Slot>();
    slot_->lent.store(true, std::memory_order_relaxed);
    std::shared_ptr<Slot> keep = slot_;
    T* value = &keep->value;
    return std::shared_ptr<T>(value, [keep = std::move(keep)](T*) {
      keep->lent.store(false, std::memory_order_release);
    });
  }

 private:
  struct Slot {
    T value{};
    std::atomic<bool> lent{false};
  };
  std::shared_ptr<Slot> slot_;
};

}  // namespace vexo
