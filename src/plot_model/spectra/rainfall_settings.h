#pragma once
// The persisted settings of the rainfall (spectrogram) view.

namespace vexo {

struct RainfallSettings {
  unsigned rain_nfft = 256;
  float rain_db = 80.0f;
  bool rain_follow = true;
  bool operator==(const RainfallSettings&) const = default;
};

}  // namespace vexo
