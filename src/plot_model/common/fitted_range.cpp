#include "plot_model/common/fitted_range.h"

#include <algorithm>
#include <cmath>

#include "analysis/y_range.h"

namespace vexo {

std::optional<ValueRange> curve_data_range(const PlotCurve& curve) {
  if (curve.flat_value) return ValueRange{*curve.flat_value, *curve.flat_value};
  // The cache holds (0, 1) both for values spanning exactly [0, 1] and for no finite value;
  // only the second has a mean of 0, since values in [0, 1] reaching 1 have a positive mean.
  if (curve.full_min == 0.0 && curve.full_max == 1.0 && curve.mean == 0.0) return std::nullopt;
  if (!(curve.full_min < curve.full_max)) return std::nullopt;
  return ValueRange{curve.full_min, curve.full_max};
}

ValueRange curve_full_range(const PlotCurve& curve) {
  return curves_data_range({&curve, 1});
}

ValueRange curves_data_range(std::span<const PlotCurve> curves) {
  const bool any_shown =
      std::any_of(curves.begin(), curves.end(), [](const PlotCurve& c) { return !c.hidden; });
  ValueRange all;
  for (const PlotCurve& c : curves) {
    if (any_shown && c.hidden) continue;
    if (const auto r = curve_data_range(c)) {
      all.low = std::min(all.low, r->low);
      all.high = std::max(all.high, r->high);
    }
  }
  return auto_visible_range(all, ValueRange{0.0, 1.0});
}

void follow_data(YLayout& layout, std::span<const PlotCurve> curves,
                 std::optional<ValueRange> compared) {
  auto* fixed = std::get_if<YLayoutSharedFixed>(&layout);
  if (!fixed || !fixed->fitted) return;
  const ValueRange r = compared.value_or(curves_data_range(curves));
  fixed->min = r.low;
  fixed->max = r.high;
}

}  // namespace vexo
