#pragma once
// What the status line tells of an imported camera recording, kept as what it says rather
// than as text, so that the note reads in the language shown, also after a switch.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vexo {

struct CameraNote {
  enum class Video : std::uint8_t { None, Flat, Spherical };
  std::string name;  // the file's name
  std::size_t channels = 0;
  bool gps_clock = false;  // aligned on the GPS clock, else an offset left to set
  Video video = Video::None;
  std::optional<double> remembered_offset_h;  // the remembered VBOX offset that moved the log
  std::optional<double> clock_shift_h;        // the shift the user gave to its clocks
  bool remembered_offset_cleared = false;     // the remembered offset was forgotten since
  bool operator==(const CameraNote&) const = default;
};

}  // namespace vexo
