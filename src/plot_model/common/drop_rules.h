#pragma once
// Which channels a window takes when one is dropped on it: a G-G diagram plots
// accelerations, so a channel whose unit names anything else is turned away with a status
// text rather than drawn against an acceleration.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// Whether a unit can be an acceleration's: blank (nothing says it is not), g or mg in either
// case, and metres or feet per second squared however the square is written (m/s², m/s^2,
// m/s2, m.s-2, m·s⁻², ms-2, ft/s² …). Spaces are ignored.
bool acceleration_unit(std::string_view unit);

// Why `window` does not take `channel`, in the current language; none when it takes it.
std::optional<std::string> drop_refusal(const PlotWindow& window, const Dataset& session,
                                        std::size_t channel);

}  // namespace vexo
