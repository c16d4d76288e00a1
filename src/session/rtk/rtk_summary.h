#pragma once
// The texts the window writes of numbers, in the current language: the median position,
// a base's distance, and a finished run's summary and mean shift.

#include <string>

#include "rtk/rtk_run.h"

namespace vexo {

std::string rtk_position_text(double lat, double lon);
std::string rtk_distance_text(double km);
// "Aligned on BASE (NETWORK, D km) — N epochs — absolute correction"
std::string rtk_summary_text(const rtk::RtkResult& result);
// "Mean shift E/N/U : +e / +n / +u m — σ … m"
std::string rtk_shift_text(const rtk::RtkResult& result);

}  // namespace vexo
