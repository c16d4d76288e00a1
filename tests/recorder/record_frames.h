#pragma once
// Pictures the recorder tests send: colour bars with a square that moves a little each frame,
// and noise that no rate control can fit in the bit budget.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "recorder/recorder.h"

namespace vexo::testing {

inline constexpr std::array<std::array<std::uint8_t, 3>, 8> kBars{{{255, 255, 255},
                                                                   {255, 255, 0},
                                                                   {0, 255, 255},
                                                                   {0, 255, 0},
                                                                   {255, 0, 255},
                                                                   {255, 0, 0},
                                                                   {0, 0, 255},
                                                                   {0, 0, 0}}};

// Eight vertical bars; a grey 32-pixel square in the top half, moved 4 pixels per frame.
inline RecordFrame bars_frame(std::size_t w, std::size_t h, std::size_t index) {
  RecordFrame f{std::vector<std::uint8_t>(w * h * 3), w, h};
  const std::size_t sx = (index * 4) % (w - 32);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      std::uint8_t* p = &f.pixels[(y * w + x) * 3];
      if (y >= 16 && y < 48 && x >= sx && x < sx + 32) {
        p[0] = p[1] = p[2] = 128;
      } else {
        const auto& c = kBars[x * 8 / w];
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
      }
    }
  }
  return f;
}

inline RecordFrame noise_frame(std::size_t w, std::size_t h, std::uint32_t seed) {
  RecordFrame f{std::vector<std::uint8_t>(w * h * 3), w, h};
  for (auto& b : f.pixels) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return f;
}

inline std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

}  // namespace vexo::testing
