#include "data/csv_clock.h"

#include <algorithm>
#include <limits>

#include "data/csv_cells.h"

namespace vexo {

namespace {

constexpr std::int64_t kHourUs = 3'600'000'000;
constexpr std::int64_t kThirtyDaysUs = 2'592'000'000'000;
constexpr std::int64_t kDefaultStepUs = 10'000;
constexpr double kYear2000 = 946'684'800.0;

// Stamps lie within years 0000 to 9999, but a hostile file can pile up corrections; saturate
// rather than overflow.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min() + 1;
  }
  return r;
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min() + 1;
  }
  return r;
}

std::int64_t magnitude(std::int64_t d) {
  return d == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max()
                                                       : (d < 0 ? -d : d);
}

// The upper median of the steps shorter than an hour; 10 ms when there is none.
std::int64_t typical_step(std::span<const std::int64_t> stamps) {
  std::vector<std::int64_t> steps;
  steps.reserve(stamps.size());
  for (std::size_t i = 1; i < stamps.size(); ++i) {
    const std::int64_t d = saturating_sub(stamps[i], stamps[i - 1]);
    if (magnitude(d) < kHourUs) steps.push_back(d);
  }
  if (steps.empty()) return kDefaultStepUs;
  const auto mid = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
  std::nth_element(steps.begin(), mid, steps.end());
  return *mid;
}

}  // namespace

void close_clock_jumps(std::span<std::int64_t> stamps) {
  if (stamps.size() < 2) return;
  const std::int64_t step = typical_step(stamps);
  // Walking back from the last pair, every correction so far moves both rows of the pair
  // alike, so each gap is the original one; `shift` is what the rows up to `i` move by.
  std::int64_t shift = 0;
  std::int64_t later = stamps.back();  // as read, before any shift
  for (std::size_t i = stamps.size() - 1; i-- > 0;) {
    const std::int64_t earlier = stamps[i];
    const std::int64_t d = saturating_sub(later, earlier);
    if (magnitude(d) > kThirtyDaysUs) shift = saturating_add(shift, saturating_sub(d, step));
    stamps[i] = saturating_add(earlier, shift);
    later = earlier;
  }
}

CsvTimeBase build_csv_time_base(std::span<const std::int64_t> row_stamps) {
  std::vector<std::int64_t> stamped;
  for (const std::int64_t s : row_stamps) {
    if (s != kNoStamp) stamped.push_back(s);
  }
  close_clock_jumps(stamped);

  CsvTimeBase out;
  out.time.resize(row_stamps.size());
  const std::int64_t t0 = stamped.empty() ? 0 : stamped.front();
  std::size_t next = 0;
  for (std::size_t row = 0; row < row_stamps.size(); ++row) {
    if (row_stamps[row] == kNoStamp) {
      out.time[row] = static_cast<double>(row);
    } else {
      out.time[row] = static_cast<double>(saturating_sub(stamped[next++], t0)) / 1e6;
    }
  }
  if (!stamped.empty()) {
    const double epoch = static_cast<double>(t0) / 1e6;
    if (epoch > kYear2000) out.epoch_utc = epoch;
  }
  return out;
}

}  // namespace vexo
