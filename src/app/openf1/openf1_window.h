#pragma once
// The OpenF1 window's contents: year, Grand Prix and session pickers, the driver rows with
// their team colours, the two download options, the download button and the status line.
// It works on copies the dialog's step makes each frame and writes the user's choices back
// into them; starting fetches and downloads is the step's business.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/color.h"

namespace vexo {

// One driver row: "{number}  {acronym} — {team}" and the team's colour.
struct OpenF1DriverEntry {
  std::string label;
  std::int64_t number = 0;
  fw::Color colour;
};

// What the window shows and edits in one frame.
struct OpenF1WindowIo {
  std::int32_t year = 2024;
  std::optional<std::size_t> selected_meeting;
  std::vector<std::string> meeting_labels;
  std::optional<std::size_t> selected_session;
  std::vector<std::string> session_labels;
  std::vector<OpenF1DriverEntry> drivers;
  std::set<std::int64_t> ticked_drivers;
  bool with_location = true;
  bool with_laps = true;
  bool busy = false;     // a list fetch is in flight
  bool loading = false;  // a download is running
  std::string status;
  bool download_requested = false;  // set by the window for one frame
  // An entry of the drop-down was clicked this frame, the shown one included.
  bool meeting_picked = false;
  bool session_picked = false;
  bool open = true;  // cleared by the close button
};

// The whole window, from its title bar to the status line.
void openf1_window(OpenF1WindowIo& io);

// The team colour swatch, then the check box that puts the number in or out of `ticked`.
void openf1_driver_row(fw::Color colour, std::string_view label, std::int64_t number,
                       std::set<std::int64_t>& ticked);

// "Position (x/y/z)" and "Tours" / "Laps", side by side.
void openf1_data_options(bool& with_positions, bool& with_laps);

// Six hexadecimal digits, optionally after "#" and within white space; else grey A0A0A0.
fw::Color parse_team_colour(std::string_view text);

}  // namespace vexo
