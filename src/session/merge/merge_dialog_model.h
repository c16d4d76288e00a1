#pragma once
// The merge window's rules, apart from its drawing: the names given to the base and to an
// added file, the UTC clocks the alignment cell compares and the time-zone correction it
// offers, the texts it shows, and the clock shift of an entry.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VexoFramework/platform/file_dialogs.h"
#include "data/dataset.h"
#include "session/merge/merge_dialog_state.h"

namespace vexo {

// What the window asks for in one frame; cleared before it is drawn, carried out after it.
struct MergeDialogRequests {
  bool add = false;
  bool merge = false;
  bool close = false;
  std::optional<std::size_t> remove;
  std::optional<std::pair<std::size_t, double>> shift_clock;  // entry, hours
};

// The clock a merge aligns on: a NaN clock tells nothing, and such a source is placed by its
// offset like one without a clock.
std::optional<double> merge_clock(const Dataset& ds);

// The base row's label: the last component of the session's path text, or the whole text
// when it has none or is not valid UTF-8.
std::string merge_base_label(std::string_view path_text);
// The session's name in the merge: the prefix made from its file stem, "base" without one.
std::string merge_base_name(std::string_view path_text);
// The prefix made from the file stem of a path text; from `fallback` when the text has no
// stem or is not valid UTF-8.
std::string merge_stem_name(std::string_view path_text, std::string_view fallback);

// The name (the prefix made from the file stem) and the file name of an added file, "source"
// for either when the path has none or it is not valid UTF-8.
struct MergeEntryNames {
  std::string name;
  std::string file_name;
};
MergeEntryNames merge_entry_names(const std::filesystem::path& path);

// The hours that bring a clock gap back onto the current file when the gap is a whole number
// of quarter hours (at least one) within 180 s; none otherwise.
std::optional<double> time_zone_correction_h(double gap_s);

// "UTC auto (+7203.00 s)", with the language's decimal comma and minus sign.
std::string utc_auto_text(double gap_s);
// "-2 h", "+5.5 h": the sign always shown, the shortest decimal form, never localised.
std::string zone_shift_text(double hours);
// The status line's note after a clock shift.
std::string clock_shifted_note(std::string_view name, double hours);

// Moves the entry's clock and its `gps_unix` values by `hours`.
void shift_entry_clock(MergeEntry& entry, double hours);
// True for a VBOX log's file name, whose clock shift also moves the remembered VBOX offset.
bool is_vbo_file_name(std::string_view file_name);

// The open dialog's one filter.
std::vector<fw::FileFilter> merge_file_filters();

// The entries' sources appended in list order, all copies made side by side on the worker
// pool (shared times stay shared, not copied).
void append_entry_copies(std::vector<MergeSource>& sources, std::span<const MergeEntry> entries);

}  // namespace vexo
