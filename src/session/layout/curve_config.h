#pragma once
// The saved form of a plot curve: the channel by name instead of by index, so that a layout
// applies to another file, and every setting the user chose; the display caches are left out.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/filter.h"
#include "plot_model/common/plot_curve.h"
#include "plot_model/common/plot_settings.h"
#include "settings/layout_config.h"  // CurveConfig

namespace vexo {

// A curve waiting for an absent channel is written under that channel's name. A curve whose
// index is past the end of the table otherwise keeps its settings under an empty name.
CurveConfig curve_config_of(const PlotCurve& curve, std::span<const Channel> channels);
// The same into an existing record, reusing its texts' and lists' storage.
void curve_config_into(CurveConfig& out, const PlotCurve& curve, std::span<const Channel> channels);

}  // namespace vexo
