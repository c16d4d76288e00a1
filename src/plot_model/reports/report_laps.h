#pragma once
// Which laps the delta and corner reports cover, in which order, under which label and in
// which colour. The first entry is the reference the others are measured against.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/dataset.h"
#include "data/lap.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

struct ReportLap {
  std::string source;  // source text of the lap's data set
  std::string label;
  double start = 0.0;  // s, on that data set's time base
  double end = 0.0;
  CurveColor colour;
  bool operator==(const ReportLap&) const = default;
};

// The palette colours the entries take: the lap under the cursor or the whole file, and the
// fastest other lap. The model has no palette of its own; the views pass the current one.
struct ReportLapColours {
  CurveColor current;
  CurveColor best;
};

// In comparison mode one entry per compared selection; otherwise the lap under the cursor
// (the first lap when none holds it), then with `add_best` the fastest other lap among those
// that count (`lap_counts` with `lap_count` and `min_lap_s`; none when no other lap counts);
// without laps the whole recording. Empty when there is nothing to report on. A compared
// selection without a data set has nothing to report on and is left out.
std::vector<ReportLap> report_laps(std::span<const Lap> laps, std::size_t lap_count,
                                   double min_lap_s, const Dataset& session, double cursor_time,
                                   std::span<const ComparedTrace> compared, bool add_best,
                                   const ReportLapColours& colours);

// The data set of each entry `report_laps` returned for the same selections: the k-th
// compared selection that has one while k is below their number, else the main session.
std::vector<const Dataset*> report_lap_sessions(std::size_t lap_count, const Dataset& session,
                                                std::span<const ComparedTrace> compared);

// A fingerprint of what the reports read of a session: where its time base, position,
// validity and speed channels live and how long they are, their calibrations and a sparse
// probe of their values. A refresh of any of these channels (calibration, formula, a new
// import) changes it, so cached rows are rebuilt instead of showing stale numbers.
std::uint64_t report_session_fingerprint(const Dataset& session, std::string_view lat_name,
                                         std::string_view lng_name);

// Where the reports read their laps: each lap's session, the main session's position
// channel names (they serve every lap, compared ones included) and each lap's session
// fingerprint, for the caches' keys.
struct ReportSources {
  std::vector<const Dataset*> sessions;
  std::string lat;
  std::string lng;
  std::vector<std::uint64_t> fingerprints;
};

ReportSources report_sources(std::size_t lap_count, const Dataset& session,
                             std::span<const ComparedTrace> compared);

// The part of a session a report reads for one lap: the position, validity and speed
// channels cut to the samples of [start, end] and one more on either side (so that values
// read between samples inside the lap, and line crossings next to its ends, come out as on
// the whole session), the session's time base cut alike; every other channel keeps its name
// and no values, so that channels are found by name as on the whole session. Reading one lap
// of a long recording then costs the lap, not the recording.
Dataset report_lap_window(const Dataset& session, double start, double end,
                          std::string_view lat_name, std::string_view lng_name);

// A signed time in seconds, three decimals, in the language's notation; a value that rounds
// to zero at three decimals reads "+0.000", never "-0.000". Finite values only.
std::string signed_millis_text(double seconds);

}  // namespace vexo
