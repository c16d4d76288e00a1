#pragma once
// Expansion of Compact RINEX (Hatanaka) observation files back into RINEX observation text.
// Base-station archives publish their files compressed this way: epoch lines as text
// differences from the previous one, each observation arc as integer differences of a chosen
// order, the loss-of-lock and signal-strength flags as text differences per satellite. The
// expansion is the text the format's own decompressor writes, byte for byte: header, epoch
// lines with the receiver clock offset, values with their flags, no trailing blanks. The
// observation reader reads it like any RINEX file; nothing of the archive's data is lost.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vexo::rinex {

// One observation arc of one satellite (or the receiver clock): the running differences of
// each order and the last value, in thousandths.
struct ArcState {
  std::vector<std::int64_t> differences;  // order + 1 entries; [j] is the latest j-th difference
  unsigned order = 1;                     // 1 to 9
  std::int64_t value = 0;
  unsigned count = 0;  // differences received since the last initialisation
  bool initialised = false;
};

struct HatanakaValue {
  bool present = false;
  std::int64_t value = 0;
};

// Decodes one data field against its arc: "order&value" restarts the arc, a bare integer is
// the next highest-order difference, a blank or unreadable field is absent.
HatanakaValue decode_hatanaka_field(ArcState& arc, std::string_view field);

// Turns the previous epoch line (or a satellite's previous flags) into the next one, in
// place: a blank keeps the byte, "&" blanks it, anything else replaces it. The line may
// grow, never shrink.
void apply_text_diff(std::string& line, std::string_view diff);

// Compact RINEX 1.x (RINEX 2 content) to RINEX 2 observation text. Errors are in the current
// language.
Result<std::string> read_compact_rinex(std::string_view text);

// Compact RINEX 3.x (RINEX 3 content) to RINEX 3 observation text.
Result<std::string> read_compact_rinex3(std::string_view text);

}  // namespace vexo::rinex
