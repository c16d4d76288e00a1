#pragma once
// A channel's own time base, shared between channels: a logger writes many channels at one
// rate, and each holding its own copy of the same times doubled the memory a session needs
// (a value and a time per sample). Copying a SharedTime shares the times; they are changed
// in place only through `edit`, which copies them first when another channel holds them.
//
// It reads like the std::optional<std::vector<double>> it replaces: empty means "the
// dataset's time base".

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/samples.h"

namespace vexo {

class SharedTime {
 public:
  SharedTime() = default;
  SharedTime(std::nullopt_t) noexcept {}  // NOLINT: reads as the optional it replaces
  SharedTime(Samples times)               // NOLINT: a channel's own times
      : times_(std::make_shared<Samples>(std::move(times))) {}
  SharedTime(std::initializer_list<double> times)  // NOLINT
      : times_(std::make_shared<Samples>(times)) {}
  SharedTime(std::optional<Samples> times) {  // NOLINT
    if (times) times_ = std::make_shared<Samples>(std::move(*times));
  }

  bool has_value() const noexcept { return times_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  const Samples& operator*() const noexcept { return *times_; }
  const Samples* operator->() const noexcept { return times_.get(); }
  const Samples& value() const noexcept { return *times_; }

  void reset() noexcept { times_.reset(); }
  // A fresh, unshared, empty time base to fill.
  Samples& emplace() {
    times_ = std::make_shared<Samples>();
    return *times_;
  }
  // The times to change in place; copied first when another channel shares them.
  Samples& edit() {
    if (!times_) return emplace();
    if (times_.use_count() > 1) times_ = std::make_shared<Samples>(*times_);
    return *times_;
  }
  // The times moved out when nobody else holds them, else a copy; leaves this empty.
  Samples take() {
    Samples out;
    if (times_) out = times_.use_count() == 1 ? std::move(*times_) : *times_;
    times_.reset();
    return out;
  }
  void swap(SharedTime& other) noexcept { times_.swap(other.times_); }

  // True when both hold the very same storage (not merely equal times).
  bool shares_storage_with(const SharedTime& other) const noexcept {
    return times_ != nullptr && times_ == other.times_;
  }
  // How many channels hold this storage (0 when empty); for tests and memory reports.
  long holders() const noexcept { return times_.use_count(); }

  friend bool operator==(const SharedTime& a, const SharedTime& b) {
    if (a.times_ == b.times_) return true;
    if (!a.times_ || !b.times_) return false;
    return *a.times_ == *b.times_;
  }
  friend bool operator==(const SharedTime& a, std::nullopt_t) noexcept { return !a.times_; }

 private:
  std::shared_ptr<Samples> times_;
};

}  // namespace vexo
