#pragma once
// The persisted settings of the power spectrum view.

#include "analysis/spectral.h"  // PsdWindow

namespace vexo {

struct PsdSettings {
  unsigned psd_nfft = 1024;
  bool psd_db = true;
  PsdWindow psd_window = PsdWindow::Hann;
  bool psd_follow = true;
  bool operator==(const PsdSettings&) const = default;
};

}  // namespace vexo
