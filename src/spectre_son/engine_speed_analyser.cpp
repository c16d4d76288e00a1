/*
 * Leaves the analyser as it was: the sound request does nothing and a step returns the empty
 * alternative.
 */
#include "spectre_son/engine_speed_analyser.h"

namespace vexo {

void ensure_sound_pcm(EngineSpeedAnalyser&, const std::optional<std::filesystem::path>&) {}

AnalysisNews engine_speed_analysis_step(EngineSpeedAnalyser&, const AnalyseurConfig&,
                                        const std::optional<std::filesystem::path>&) {
  return std::monostate{};
}

}  // namespace vexo
