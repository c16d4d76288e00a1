#pragma once
// The core of the automatic layout save, with its places and clock given, so it runs the
// same in the program and in tests. `autosave_layout` (layout_autosave_step.h) calls it with
// the user's files and the frame's clock.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/shell/app_state.h"
#include "session/view/layout_save_state.h"

namespace vexo {

struct AutosaveFrame {
  double now_s = 0.0;         // a steady clock, in seconds
  bool pointer_held = false;  // a mouse button is down: a window may be being dragged
  bool closing = false;       // the program is about to close: no later frame would write
};

struct AutosavePlaces {
  std::filesystem::path layout_file;
  std::optional<std::filesystem::path> key_folder;  // none: the key is not handed anywhere
};

// While the pointer is held, the changed layout is written at most this often.
inline constexpr double kAutosaveDragInterval_s = 0.25;
// After a failed write, the next attempt waits at least this long.
inline constexpr double kAutosaveRetryInterval_s = 1.0;

enum class AutosaveWrite : std::uint8_t { Unchanged, Deferred, Written, Failed };

struct AutosaveOutcome {
  AutosaveWrite write = AutosaveWrite::Unchanged;
  std::string reason;  // the system's reason, for a failed write
};

// Writes `bytes` to the file when they differ from `last_bytes` and the pacing allows it.
// Only a write that succeeded makes them the last written bytes, so a failure is retried.
// Before the first overwrite of a file that is there but is no layout, it is renamed to
// "<file>.bak".
AutosaveOutcome autosave_layout_bytes(std::string_view bytes, const std::filesystem::path& file,
                                      const AutosaveFrame& frame, std::vector<char>& last_bytes,
                                      LayoutSaveState& save);

// The compact text of the capture of `state`, without the key, that the automatic save
// compares with the last written bytes; it lives in `save` until the next call, which
// reuses the records and the texts of the windows that did not change.
const std::string& autosave_layout_text(const AppState& state, LayoutSaveState& save);

// The whole step: nothing without a session; otherwise the capture of `state`, the key
// hand-off, the compact text and `autosave_layout_bytes`. `save` and `last_bytes` are the
// save's own records (the state's, which the capture does not read). The first failure after
// a success puts one message in the status line.
void autosave_layout_at(const AppState& state, LayoutSaveState& save, std::vector<char>& last_bytes,
                        StatusLine& status, const AutosavePlaces& places,
                        const AutosaveFrame& frame);

// "Disposition non enregistrée : <reason>" / "Layout not saved: <reason>".
std::string layout_not_saved_text(std::string_view reason);

}  // namespace vexo
