#pragma once
// The sox sounds of the engine_sound_pcm fixture as decoded sound tracks, and their laws.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio_pcm/audio_pcm.h"

namespace vexo::testing {

inline const std::filesystem::path kEngineSoundDir = VEXO_FIXTURES_DIR "/engine_sound_pcm";

// sox's little-endian signed 16-bit output as the samples of a track starting at t0.
inline AudioPcm load_engine_sound(const std::string& name, double t0 = 0.0) {
  AudioPcm pcm;
  pcm.path = kEngineSoundDir / (name + ".raw");
  pcm.t0 = t0;
  std::ifstream in(pcm.path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  pcm.samples.resize(bytes.size() / 2);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    pcm.samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return pcm;
}

// f(t) = f0 + (f1 − f0) t / duration, with t from the start of the sound.
struct SoundLaw {
  double f0_hz = 0.0;
  double f1_hz = 0.0;
  double duration_s = 0.0;
  double at(double t) const { return f0_hz + (f1_hz - f0_hz) * t / duration_s; }
};

inline SoundLaw engine_sound_law(const std::string& name) {
  std::ifstream in(kEngineSoundDir / "laws.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string n;
    std::string kind;
    SoundLaw law;
    fields >> n >> kind >> law.f0_hz >> law.f1_hz >> law.duration_s;
    if (n == name) return law;
  }
  return {};
}

}  // namespace vexo::testing
