#include "data/csv_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/csv_cells.h"
#include "data/dataset.h"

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

// The upper median of the steps shorter than an hour between consecutive stamped rows; 10 ms
// when there is none. The steps go into `scratch` (at least one slot per stamp), as doubles:
// below an hour in microseconds they are exact, so a time base's own storage can serve.
std::int64_t typical_step(std::span<const std::int64_t> stamps, std::span<double> scratch) {
  std::size_t count = 0;
  bool have_earlier = false;
  std::int64_t earlier = 0;
  for (const std::int64_t s : stamps) {
    if (s == kNoStamp) continue;
    if (have_earlier) {
      const std::int64_t d = saturating_sub(s, earlier);
      if (magnitude(d) < kHourUs) scratch[count++] = static_cast<double>(d);
    }
    earlier = s;
    have_earlier = true;
  }
  if (count == 0) return kDefaultStepUs;
  const auto first = scratch.begin();
  const auto mid = first + static_cast<std::ptrdiff_t>(count / 2);
  std::nth_element(first, mid, first + static_cast<std::ptrdiff_t>(count));
  return static_cast<std::int64_t>(*mid);
}

// The repair over the stamped entries of `stamps`, those without a stamp staying as they are.
// Walking back from the last pair, every correction so far moves both rows of the pair
// alike, so each gap is the original one; `shift` is what the rows before `later` move by.
void close_jumps_between_stamps(std::span<std::int64_t> stamps, std::int64_t step) {
  std::size_t last = stamps.size();
  while (last > 0 && stamps[last - 1] == kNoStamp) --last;
  if (last == 0) return;
  std::int64_t shift = 0;
  std::int64_t later = stamps[last - 1];  // as read, before any shift
  for (std::size_t i = last - 1; i-- > 0;) {
    const std::int64_t earlier = stamps[i];
    if (earlier == kNoStamp) continue;
    const std::int64_t d = saturating_sub(later, earlier);
    if (magnitude(d) > kThirtyDaysUs) shift = saturating_add(shift, saturating_sub(d, step));
    stamps[i] = saturating_add(earlier, shift);
    later = earlier;
  }
}

}  // namespace

void close_clock_jumps(std::span<std::int64_t> stamps) {
  if (stamps.size() < 2) return;
  std::vector<double> scratch(stamps.size());
  close_jumps_between_stamps(stamps, typical_step(stamps, scratch));
}

CsvTimeBase build_csv_time_base(std::vector<std::int64_t> row_stamps) {
  const std::size_t n = row_stamps.size();
  CsvTimeBase out;
  out.time = fresh_samples(n);
  std::span<double> time(out.time);
  const std::int64_t step = typical_step(row_stamps, time);
  // Rows without a stamp keep their index; the stamped ones are marked until their repaired
  // stamp is known (a repaired stamp may take any value, so the stamps cannot mark them).
  constexpr double kStamped = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t row = 0; row < n; ++row)
    time[row] = row_stamps[row] == kNoStamp ? static_cast<double>(row) : kStamped;
  close_jumps_between_stamps(row_stamps, step);

  std::size_t first = 0;
  while (first < n && !std::isnan(time[first])) ++first;
  if (first == n) return out;
  const std::int64_t t0 = row_stamps[first];
  for (std::size_t row = first; row < n; ++row) {
    if (std::isnan(time[row]))
      time[row] = static_cast<double>(saturating_sub(row_stamps[row], t0)) / 1e6;
  }
  const double epoch = static_cast<double>(t0) / 1e6;
  if (epoch > kYear2000) out.epoch_utc = epoch;
  return out;
}

CsvTimeBase seconds_time_base(std::span<const double> row_seconds) {
  const std::size_t n = row_seconds.size();
  CsvTimeBase out;
  out.time = fresh_samples(n);
  const auto first =
      std::find_if(row_seconds.begin(), row_seconds.end(), [](double s) { return !std::isnan(s); });
  const double t0 = first == row_seconds.end() ? 0.0 : *first;
  for (std::size_t row = 0; row < n; ++row) {
    // Two huge numbers of opposite signs have no finite difference: such a row is unread.
    const double t = row_seconds[row] - t0;
    out.time[row] = std::isfinite(t) ? t : static_cast<double>(row);
  }
  return out;
}

}  // namespace vexo
