// Time base of an imported CSV session: jump repair, pauses, unstamped rows, epoch.

#include "data/csv_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "data/csv_cells.h"
#include "testing/samples_compare.h"

namespace vexo {
namespace {

// All constants are in microseconds, the unit of the stamps.
constexpr std::int64_t kMs = 1'000;
constexpr std::int64_t kHour = 3'600'000'000;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t k2024 = 1'714'557'600'000'000;

// The last row is the anchor. The typical step is 10 ms, so the row before the jump lands at k2024
// - 10 ms and the two before it keep their own spacing.
TEST(CsvClock, ForwardJumpMovesTheEarlierRows) {
  // A logger whose clock was set part-way: a 1970 block, then real dates.
  std::vector<std::int64_t> s{5'000 * kMs, 5'010 * kMs, 5'020 * kMs, k2024, k2024 + 10 * kMs};
  close_clock_jumps(s);
  EXPECT_EQ(s, (std::vector<std::int64_t>{k2024 - 30 * kMs, k2024 - 20 * kMs, k2024 - 10 * kMs,
                                          k2024, k2024 + 10 * kMs}));
}

// One backward and one forward jump, with 20 ms steps between them. Closing both leaves six rows
// evenly spaced, the first exactly 100 ms before the unchanged last stamp.
TEST(CsvClock, BackwardJumpsAndSeveralJumpsAreAllClosed) {
  std::vector<std::int64_t> s{k2024,    k2024 + 20 * kMs, 0,
                              20 * kMs, 40 * kDay,        40 * kDay + 20 * kMs};
  close_clock_jumps(s);
  const std::int64_t last = 40 * kDay + 20 * kMs;
  for (std::size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i], last - static_cast<std::int64_t>(s.size() - 1 - i) * 20 * kMs) << i;
  }
}

TEST(CsvClock, PausesStayAndNeverEnterTheTypicalStep) {
  // Steps: 100 ms ×3, a two-hour pause (kept as a gap, not in the median), a 40-day jump.
  std::vector<std::int64_t> s{
      0, 100 * kMs, 200 * kMs, 300 * kMs, 300 * kMs + 2 * kHour, 300 * kMs + 2 * kHour + 40 * kDay};
  close_clock_jumps(s);
  // The 40-day jump shrinks to the typical step, while the two-hour pause before it keeps its full
  // length.
  EXPECT_EQ(s[5] - s[4], 100 * kMs);
  EXPECT_EQ(s[4] - s[3], 2 * kHour);
  EXPECT_EQ(s[1] - s[0], 100 * kMs);
}

TEST(CsvClock, TypicalStepIsTheUpperMedianElseTenMilliseconds) {
  // Kept steps 10, 30 → the upper median 30; exactly one hour is not kept.
  std::vector<std::int64_t> s{0, 10 * kMs, 40 * kMs, 40 * kMs + kHour,
                              40 * kMs + kHour + 31 * kDay};
  close_clock_jumps(s);
  EXPECT_EQ(s[4] - s[3], 30 * kMs);
  // With no ordinary step to learn from, the jump is closed to the fallback of 10 ms.
  std::vector<std::int64_t> only_jump{0, k2024};
  close_clock_jumps(only_jump);
  EXPECT_EQ(only_jump, (std::vector<std::int64_t>{k2024 - 10 * kMs, k2024}));
  std::vector<std::int64_t> thirty_days{0, 30 * kDay};  // not more than 30 days: a real gap
  close_clock_jumps(thirty_days);
  EXPECT_EQ(thirty_days, (std::vector<std::int64_t>{0, 30 * kDay}));
}

TEST(CsvClock, TimeBaseFromStampsAndRowIndices) {
  // Stamped rows count seconds from the first stamp, here 0.0 and 1.0; unstamped rows take their
  // row index, here 0.0 and 2.0. The time base may therefore step backwards, and the epoch is the
  // first stamp, not the time of row 0.
  const std::vector<std::int64_t> rows{kNoStamp, k2024 + 500 * kMs, kNoStamp, k2024 + 1'500 * kMs};
  const CsvTimeBase tb = build_csv_time_base(rows);
  EXPECT_EQ(tb.time, (std::vector<double>{0.0, 0.0, 2.0, 1.0}));
  ASSERT_TRUE(tb.epoch_utc);
  EXPECT_DOUBLE_EQ(*tb.epoch_utc, 1'714'557'600.5);

  // Without any stamp the row indices make up the whole time base and there is no epoch.
  const CsvTimeBase none =
      build_csv_time_base(std::vector<std::int64_t>{kNoStamp, kNoStamp, kNoStamp});
  EXPECT_EQ(none.time, (std::vector<double>{0.0, 1.0, 2.0}));
  EXPECT_FALSE(none.epoch_utc);
}

TEST(CsvClock, EpochOnlyAfterTheYear2000) {
  // Midnight UTC on 1 January 2000, an exclusive bound: one microsecond later is accepted. Stamps
  // from a clock still near 1970 give no epoch.
  const std::int64_t y2000 = 946'684'800'000'000;
  EXPECT_FALSE(build_csv_time_base(std::vector<std::int64_t>{y2000}).epoch_utc);
  EXPECT_TRUE(build_csv_time_base(std::vector<std::int64_t>{y2000 + 1}).epoch_utc);
  EXPECT_FALSE(build_csv_time_base(std::vector<std::int64_t>{5 * kMs, 15 * kMs}).epoch_utc);
}

TEST(CsvClock, ExtremeStampsSaturateInsteadOfOverflowing) {
  // The lowest value plus one equals -hi, so the difference between neighbouring rows is twice the
  // largest 64-bit value, in alternating directions.
  constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min() + 1;
  constexpr std::int64_t hi = std::numeric_limits<std::int64_t>::max();
  const std::vector<std::int64_t> rows{lo, hi, lo, hi, lo};
  const CsvTimeBase tb = build_csv_time_base(rows);
  ASSERT_EQ(tb.time.size(), rows.size());
  // Just the row count and the absence of NaN are pinned here, not the saturated times themselves.
  for (double t : tb.time) EXPECT_FALSE(std::isnan(t));
}

}  // namespace
}  // namespace vexo
