#include "audio_pcm/audio_pcm.h"

namespace vexo {

std::optional<std::vector<double>> pcm_window(const AudioPcm&, double, std::size_t) {
  return std::nullopt;
}

}  // namespace vexo
