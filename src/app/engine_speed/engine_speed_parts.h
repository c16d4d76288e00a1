#pragma once
// The pieces of the estimator window: its two settings rows and its two views.

#include <string_view>

#include "app/engine_speed/engine_speed_window.h"
#include "audio_pcm/audio_pcm.h"

namespace vexo {

void engine_speed_settings_row(AnalyseurConfig& config);
void engine_search_band_row(AnalyseurConfig& config);

// A label centred in the space left in the window.
void centred_label(std::string_view text);

EngineSpeedBody spectrum_view(const AudioPcm& pcm, const AnalyseurConfig& config, double cursor_s);
void rainfall_view(EngineSpeedAnalyser& analyser, const AudioPcm& pcm,
                   const AnalyseurConfig& config, KeptTexture& texture, double cursor_s);

}  // namespace vexo
