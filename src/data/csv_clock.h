#pragma once
// The shared time base of an imported CSV session, built from the rows' time stamps.
//
// Loggers without a clock write stamps dated 1970; one whose clock is set part-way writes a
// block of 1970 stamps followed by real dates. Jumps of more than 30 days between
// consecutive stamped rows are closed so that the jump becomes one typical step, the rows
// before it moving and the rows after it staying; pauses shorter than that stay real gaps.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/samples.h"

namespace vexo {

struct CsvTimeBase {
  Samples time;  // seconds, one per row
  std::optional<double> epoch_utc;
};

// `row_stamps`: one entry per data row, microseconds since 1970-01-01 UTC, or kNoStamp
// (data/csv_cells.h). Stamped rows get their time from the first stamped row (repaired as
// above); rows without a stamp get their own row index in seconds. `epoch_utc` is the first
// repaired stamp when it lies after 2000-01-01 00:00:00 UTC.
// Works in the stamps it is given (move them in) and writes the time base once.
CsvTimeBase build_csv_time_base(std::vector<std::int64_t> row_stamps);

// The time base of a time column of plain numbers, in seconds: based like the stamps, the
// first row that reads at 0 and every other one at its value less that row's; a row whose
// cell does not read (NaN in `row_seconds`) gets its row index. No epoch: a number of
// seconds says nothing of the date.
CsvTimeBase seconds_time_base(std::span<const double> row_seconds);

// The jump repair alone, on the stamps of the stamped rows in file order.
void close_clock_jumps(std::span<std::int64_t> stamps);

}  // namespace vexo
