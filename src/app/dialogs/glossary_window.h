#pragma once
// The channel glossary window: the session's channels and the glossary's own names, each
// with its editable description, a search over the names, and the export and import of the
// whole glossary as a JSON file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VexoFramework/platform/file_dialogs.h"
#include "data/dataset.h"
#include "settings/layout_config.h"

namespace vexo {

using Glossary = std::unordered_map<std::string, std::string>;

// The session's channel names (when given) and the glossary's, once each, in byte order.
std::vector<std::string> glossary_row_names(const Dataset* session, const Glossary& glossary);

// The names whose lower-cased form holds `search_lower` (every name when it is empty), in
// their order.
std::vector<std::string> matching_glossary_names(const std::vector<std::string>& names,
                                                 std::string_view search_lower);

// One record per entry, in the map's order.
std::vector<GlossaryEntry> glossary_entries(const Glossary& glossary);

// Asks where to save and writes the entries sorted by name as a pretty array. A write that
// fails is reported in `error_text`; a cancelled dialog does nothing.
void export_glossary(const Glossary& glossary, fw::FileDialogs* dialogs,
                     std::optional<std::string>& error_text);

// Asks for a file and merges its records, the later winning; a file that does not read as
// an array of entries merges nothing and is reported in `error_text`.
void import_glossary(Glossary& glossary, fw::FileDialogs* dialogs,
                     std::optional<std::string>& error_text);

// The search field and the two file buttons.
void glossary_toolbar(Glossary& glossary, std::string& search, fw::FileDialogs* dialogs,
                      std::optional<std::string>& error_text);

// The rows `first` to `last` (excluded) of `names`, and one row: the name in a 230 × 18 box,
// then its description; a description edited to blank removes the entry.
void glossary_rows(std::size_t first, std::size_t last, const std::vector<std::string>& names,
                   Glossary& glossary);
void glossary_row(const std::string& name, Glossary& glossary);

// The window's contents for one frame.
void glossary_window(const Dataset* session, Glossary& glossary, std::string& search,
                     fw::FileDialogs* dialogs, std::optional<std::string>& error_text);

}  // namespace vexo
