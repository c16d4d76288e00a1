#pragma once
// The folder browser's contents: the folder choice, then the recordings of the folder as a
// table whose file names open on a double click. The drawing only reads the list and emits
// two requests (choose a folder, open a path); the frame step carries them out.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/merge/browse_state.h"

namespace vexo {

// "(aucun dossier)" / "(no folder)" before a folder was chosen, else the folder as a path
// text.
std::string browse_header_text(const std::optional<std::filesystem::path>& folder);

// The whole content area. `scanning` says the folder is still being read: its rows come in
// as they are read, and the no-file message waits for the end of the reading.
void folder_browser_body(bool& pick_request, std::string_view header_text,
                         const std::vector<BrowseEntry>& entries,
                         std::optional<std::filesystem::path>& open_request, bool scanning);

// The "Choose…" button (sets the pick request) and the folder text.
void folder_choice_row(bool& pick_request, std::string_view header_text, bool scanning);

// The scrolled grid of the entries with its header row.
void browse_table(const std::vector<BrowseEntry>& entries,
                  std::optional<std::filesystem::path>& open_request);

// The header row and the rows of the entries (only those in view are laid out, so a list
// of thousands costs what the visible rows cost).
void browse_table_rows(const std::vector<BrowseEntry>& entries,
                       std::optional<std::filesystem::path>& open_request);

}  // namespace vexo
