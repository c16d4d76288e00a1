/*
 * Returns an empty list of laps for any input.
 */
#include "plot_window/report_laps.h"

namespace vexo {

std::vector<ReportLap> report_laps(std::span<const Lap>, const Dataset&, double,
                                   std::span<const ComparedTrace>, bool, const ReportLapColours&) {
  return {};
}

}  // namespace vexo
