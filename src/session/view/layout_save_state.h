#pragma once
// What the automatic layout save keeps between frames besides the last written bytes.

#include <filesystem>
#include <optional>
#include <string>

#include "settings/layout_config.h"
#include "settings/layout_config_json.h"

namespace vexo {

struct LayoutSaveState {
  // Frame time (s) of the last write attempt: spaces the writes during a drag and the
  // retries after a failure.
  std::optional<double> last_attempt_s;
  // The last write failed: it is retried at a bounded rate, and the failure was reported
  // once; both end with the next write that succeeds.
  bool failing = false;
  // The automatic file already looked at before its first overwrite (a file that is not a
  // layout is kept aside first).
  std::optional<std::filesystem::path> checked_file;
  // The MapTiler key last handed to the key store; the store is called when the key differs.
  std::string last_handed_map_key;
  // Each frame's capture and its text, kept with their storage from frame to frame.
  LayoutConfig captured;
  std::string scratch;
  // The windows' texts in `scratch`: only a window that changed is written again.
  KeptWindowTexts window_texts;
};

}  // namespace vexo
