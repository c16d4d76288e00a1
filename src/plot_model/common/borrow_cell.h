#pragma once
// A value with a run-time borrow check: any number of readers, or one writer, at a time.
// The frame order already keeps a view from reading a curve's cache while a decimation
// thread rewrites it; the check turns a breach of that order into a refused borrow instead
// of a data race. It takes no lock: a refused borrow simply does not happen.

#include <atomic>
#include <optional>
#include <utility>

namespace vexo {

template <class T>
class BorrowCell {
 public:
  // A shared borrow; releases itself.
  class Shared {
   public:
    Shared(Shared&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    Shared& operator=(Shared&&) = delete;
    ~Shared() {
      if (cell_) cell_->state_.fetch_sub(1, std::memory_order_release);
    }
    const T& operator*() const { return cell_->value_; }
    const T* operator->() const { return &cell_->value_; }

   private:
    friend class BorrowCell;
    explicit Shared(const BorrowCell* cell) : cell_(cell) {}
    const BorrowCell* cell_;
  };

  // The exclusive borrow; releases itself.
  class Exclusive {
   public:
    Exclusive(Exclusive&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    Exclusive& operator=(Exclusive&&) = delete;
    ~Exclusive() {
      if (cell_) cell_->state_.store(0, std::memory_order_release);
    }
    T& operator*() const { return cell_->value_; }
    T* operator->() const { return &cell_->value_; }

   private:
    friend class BorrowCell;
    explicit Exclusive(BorrowCell* cell) : cell_(cell) {}
    BorrowCell* cell_;
  };

  BorrowCell() = default;
  explicit BorrowCell(T value) : value_(std::move(value)) {}
  // Copies carry the value, never a borrow. Copying a cell that is being written gives
  // a default value rather than a torn one.
  BorrowCell(const BorrowCell& other) : value_(other.copy_value()) {}
  BorrowCell(BorrowCell&& other) noexcept : value_(std::move(other.value_)) {}
  BorrowCell& operator=(const BorrowCell& other) {
    if (this != &other) {
      T copy = other.copy_value();
      if (auto mine = try_borrow_mut()) **mine = std::move(copy);
    }
    return *this;
  }
  BorrowCell& operator=(BorrowCell&& other) noexcept {
    if (this != &other) {
      if (auto mine = try_borrow_mut()) **mine = std::move(other.value_);
    }
    return *this;
  }

  // Absent while a writer holds the cell.
  std::optional<Shared> try_borrow() const {
    int s = state_.load(std::memory_order_relaxed);
    while (s >= 0) {
      if (state_.compare_exchange_weak(s, s + 1, std::memory_order_acquire,
                                       std::memory_order_relaxed))
        return Shared(this);
    }
    return std::nullopt;
  }

  // Absent while anyone else holds the cell.
  std::optional<Exclusive> try_borrow_mut() {
    int expected = 0;
    if (state_.compare_exchange_strong(expected, -1, std::memory_order_acquire,
                                       std::memory_order_relaxed))
      return Exclusive(this);
    return std::nullopt;
  }

 private:
  T copy_value() const {
    if (auto shared = try_borrow()) return **shared;
    return T{};
  }

  T value_{};
  mutable std::atomic<int> state_{0};  // readers count up; a writer holds −1
};

}  // namespace vexo
