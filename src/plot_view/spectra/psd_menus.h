#pragma once
// The right-click menu of a PSD window: the period it computes over, following the zoom, the
// FFT length and window function, dB or linear levels, and one submenu per curve (colour,
// filter, linearization, removal). Every choice writes straight into the window, except the
// linearization request, which goes to `calibration_edit`.

#include <cstddef>
#include <optional>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/spectra/psd_model.h"

namespace vexo {

// The menu's content, drawn inside the open popup. A curve removed here drops every cached
// density of the window (rebuilt at the next frame).
void psd_plot_settings(PlotWindow& window, const PsdPeriod& period, const Dataset& session,
                       std::optional<CalibrationRequest>& calibration_edit);

// Radio lists: a click stores the choice and closes the menu.
void psd_fft_length_menu(unsigned& nfft);
void psd_window_menu(PsdWindow& window);

// The submenu of curve `index`: colour (opaque), filter, linearization (its request replaces
// `calibration_edit`), and "Supprimer", which records the removal and closes the menu.
void psd_curve_menu(std::vector<PlotCurve>& curves, std::size_t index, const Dataset& session,
                    std::optional<CalibrationRequest>& calibration_edit,
                    std::optional<std::size_t>& removal);

}  // namespace vexo
