#pragma once
// The spectrogram view's context menu: FFT length, range of levels, following the zoom, and a
// submenu per curve (filter, linearization, removal).

#include <cstddef>
#include <optional>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/spectra/rainfall_model.h"

namespace vexo {

// The menu's body. A curve removed from its submenu leaves the list, and every cached image
// is dropped (the next frame rebuilds them).
void rainfall_plot_settings(std::vector<PlotCurve>& curves, unsigned& rain_nfft, bool& rain_follow,
                            float& rain_db, std::vector<RainfallCache>& rain_caches,
                            const Dataset& session,
                            std::optional<CalibrationRequest>& calibration_edit);

// The FFT lengths offered; a click stores one and closes the menu.
void rainfall_fft_length_menu(unsigned& rain_nfft);

// One curve's submenu; its "Remove" button records the curve's index in `removal`.
void rainfall_curve_menu(std::vector<PlotCurve>& curves, std::size_t index, const Dataset& session,
                         std::optional<CalibrationRequest>& calibration_edit,
                         std::optional<std::size_t>& removal);

}  // namespace vexo
