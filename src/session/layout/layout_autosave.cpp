/*
 * Captures the layout as compact text and writes it to disk only when it differs from the bytes
 * last written. `autosave_layout_at` hands over the map key, builds the text in the buffers of
 * `LayoutSaveState`, then lets `autosave_layout_bytes` pace and perform the write. That state also
 * carries the last attempt's time, the failing flag and the checked path between calls, so the
 * same object must be passed each time.
 */
#include "session/layout/layout_autosave.h"

#include <algorithm>
#include <system_error>

#include "base/atomic_file.h"
#include "i18n/i18n.h"
#include "session/layout/layout_capture.h"
#include "session/layout/layout_file.h"
#include "session/layout/map_key_store.h"
#include "settings/layout_config_json.h"

namespace vexo {
namespace {

// The sizes are compared first because `std::equal` is given no end for `last` and would read past
// a shorter one.
bool same_bytes(std::string_view bytes, const std::vector<char>& last) {
  return bytes.size() == last.size() && std::equal(bytes.begin(), bytes.end(), last.begin());
}

// A file that is there but reads as no layout may be the user's, damaged or from another
// version: it is renamed aside once before the save replaces it. An empty file holds nothing
// to keep.
Result<void> keep_unreadable_file(const std::filesystem::path& file, LayoutSaveState& save) {
  if (save.checked_file == file) return Ok();
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > 0 && !read_layout_file(file)) {
    std::filesystem::path backup = file;
    backup += ".bak";
    std::filesystem::rename(file, backup, ec);
    // Returning here leaves `checked_file` as it was, so the file is not overwritten and the next
    // attempt checks it again.
    if (ec) return Err(ec.message());
  }
  save.checked_file = file;
  return Ok();
}

void hand_map_key(const std::string& key, const std::optional<std::filesystem::path>& folder,
                  LayoutSaveState& save) {
  if (key == save.last_handed_map_key) return;
  // A failure is not reported: the key is handed again when it next changes.
  if (folder) (void)store_map_key_in(*folder, key);
  save.last_handed_map_key = key;
}

}  // namespace

std::string layout_not_saved_text(std::string_view reason) {
  std::string text(translate("Disposition non enregistrée : ", "Layout not saved: "));
  text += reason;
  return text;
}

AutosaveOutcome autosave_layout_bytes(std::string_view bytes, const std::filesystem::path& file,
                                      const AutosaveFrame& frame, std::vector<char>& last_bytes,
                                      LayoutSaveState& save) {
  if (same_bytes(bytes, last_bytes)) return {};
  if (save.last_attempt_s && !frame.closing) {
    const double since = frame.now_s - *save.last_attempt_s;
    // With the pointer held after a write at 10.0 s, a change at 10.1 s is deferred and one at
    // 10.25 s goes through. A failing save waits the longer interval whether or not the pointer is
    // held.
    const double wait = save.failing ? kAutosaveRetryInterval_s
                                     : (frame.pointer_held ? kAutosaveDragInterval_s : 0.0);
    // A clock that went back (a new clock in tests) lets the write through.
    if (since >= 0.0 && since < wait) return {AutosaveWrite::Deferred, {}};
  }
  // Set before the outcome is known, so that failed attempts are spaced out too.
  save.last_attempt_s = frame.now_s;
  auto written = keep_unreadable_file(file, save);
  if (written) written = write_file_atomic(file, bytes);
  if (!written) {
    save.failing = true;
    return {AutosaveWrite::Failed, written.error()};
  }
  save.failing = false;
  last_bytes.assign(bytes.begin(), bytes.end());
  return {AutosaveWrite::Written, {}};
}

const std::string& autosave_layout_text(const AppState& state, LayoutSaveState& save) {
  LayoutConfig& layout = save.captured;
  capture_layout_into(layout, state);
  layout.maptiler_key.clear();
  write_layout_config_compact_into(save.scratch, layout, save.window_texts);
  return save.scratch;
}

void autosave_layout_at(const AppState& state, LayoutSaveState& save, std::vector<char>& last_bytes,
                        StatusLine& status, const AutosavePlaces& places,
                        const AutosaveFrame& frame) {
  if (!state.loaded.session) return;
  hand_map_key(state.analysis.maptiler_key, places.key_folder, save);
  // This refers to `save.scratch`, which must stay untouched until the write is done.
  const std::string& bytes = autosave_layout_text(state, save);
  // Read before the call updates the flag; read afterwards, it would be true on every failure and
  // no message would appear.
  const bool was_failing = save.failing;
  const AutosaveOutcome outcome =
      autosave_layout_bytes(bytes, places.layout_file, frame, last_bytes, save);
  if (outcome.write == AutosaveWrite::Failed && !was_failing) {
    status.error_text = layout_not_saved_text(outcome.reason);
  }
}

}  // namespace vexo
