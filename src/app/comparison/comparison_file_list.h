#pragma once
// The file list of the comparison panel: one section per file (the open session first), its
// whole-file and lap check boxes with each ticked selection's controls, then the add and
// untick buttons. Drawing only records requests; the panel applies them after the list.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/comparison/comparison_actions.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

struct ComparisonFileRow {
  CompareSource source;
  std::string display_name;
  std::size_t lap_count = 0;
};

// The open session (when there is one), then every compared file in list order.
std::vector<ComparisonFileRow> comparison_file_rows(const LoadedSession& loaded,
                                                    const Comparison& compare);

// What the rows show of the state as the frame began.
struct ComparisonFrameStart {
  std::optional<std::size_t> offset_drag_entry;
  std::optional<DeltaRefChoice> delta_ref_choice;
};

// The car, track, driver, run and date that are known, joined by "  ·  ".
std::string file_meta_summary(const FileMeta& meta);
// "<label> : <value>" per known field, Format first, one per line.
std::string file_meta_details(const FileMeta& meta);
// The lap check box's text: the lap's label, two spaces and its duration, "3  (92.4 s)".
std::string compared_lap_text(const Lap& lap, std::size_t lap_count);

// Position of the entry (source, lap), if ticked.
std::optional<std::size_t> compared_entry_position(const std::vector<ComparedEntry>& entries,
                                                   const CompareSource& source,
                                                   std::optional<std::size_t> lap);

void comparison_file_list(const std::vector<ComparisonFileRow>& rows, ComparisonActions& actions,
                          const LoadedSession& loaded, const Comparison& compare,
                          const ComparisonFrameStart& start);
void comparison_file_body(const ComparisonFileRow& row, ComparisonActions& actions,
                          const LoadedSession& loaded, const Comparison& compare,
                          const ComparisonFrameStart& start);
void whole_file_row(const ComparisonFileRow& row, ComparisonActions& actions,
                    const Comparison& compare, const ComparisonFrameStart& start);
void compared_lap_row(const ComparisonFileRow& row, std::size_t lap, ComparisonActions& actions,
                      const LoadedSession& loaded, const Comparison& compare,
                      const ComparisonFrameStart& start);

}  // namespace vexo
