#pragma once
// The persisted settings of the lap trend view.

#include "plot_model/common/plot_settings.h"

namespace vexo {

struct TrendSettings {
  TrendStat trend_stat = TrendStat::Max;
  bool operator==(const TrendSettings&) const = default;
};

}  // namespace vexo
