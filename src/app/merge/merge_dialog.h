#pragma once
// The merge window's contents: the description, the grid of sources (the current file as the
// base, then one row per entry with its name, file name and alignment), the row of buttons,
// and while a merge runs its progress. The contents edit the entries' names and offsets in
// place and raise the window's requests; nothing else is changed here.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "session/merge/merge_dialog_model.h"
#include "session/merge/merge_dialog_state.h"

namespace vexo {

// What the window shows of the frame besides the entries.
struct MergeDialogView {
  std::string_view base_label;  // empty without a session
  std::optional<double> base_clock;
  std::optional<double> merging;  // the running merge's progress (0 to 1), when one runs
};

void merge_dialog_body(const MergeDialogView& view, std::vector<MergeEntry>& entries,
                       MergeDialogRequests& requests);

// The base row, then one row per entry, in a three-column grid.
void merge_grid_rows(std::string_view base_label, std::optional<double> base_clock,
                     std::vector<MergeEntry>& entries, MergeDialogRequests& requests);

// The third cell of entry `index`'s row: the UTC gap and its time-zone button, or the manual
// offset; then the removal button.
void merge_alignment_cell(std::size_t index, MergeEntry& entry, std::optional<double> base_clock,
                          MergeDialogRequests& requests);

// "Ajouter un fichier…", "Fusionner" (greyed out without sources), "Fermer"; while a merge
// runs only the last one is live.
void merge_dialog_buttons(bool has_sources, bool merging, MergeDialogRequests& requests);

}  // namespace vexo
