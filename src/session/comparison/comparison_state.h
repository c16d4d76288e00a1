#pragma once
// The comparison of laps and files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data/dataset.h"
#include "data/file_meta.h"
#include "data/lap.h"
#include "data/video_source.h"
#include "plot_model/common/plot_curve.h"
#include "session/comparison/comparison_rebuild.h"

namespace vexo {

// The file a compared selection belongs to: the open session, or a compared file by its
// position in `Comparison::compared_files` (files are only ever removed all together, so a
// position stays valid while the session is open).
struct CompareMain {
  bool operator==(const CompareMain&) const = default;
};

struct CompareFile {
  std::size_t index = 0;
  bool operator==(const CompareFile&) const = default;
};

using CompareSource = std::variant<CompareMain, CompareFile>;

// The compared file's position, none for the open session.
inline std::optional<std::size_t> compared_file_index(const CompareSource& source) {
  if (const auto* f = std::get_if<CompareFile>(&source)) return f->index;
  return std::nullopt;
}

inline CompareSource compare_source_of(std::optional<std::size_t> file) {
  if (file) return CompareFile{*file};
  return CompareMain{};
}

// A file added to the comparison.
struct ComparedFile {
  Dataset dataset;  // calibrated and filtered as the main session shows its own channels
  std::optional<VideoSource> video_origin;  // a camera file's own video
  std::string display_name;
  std::vector<Lap> laps;
  FileMeta meta;
  bool keep_laps = false;  // the laps came with the data (OpenF1): never recomputed
};

// One ticked selection: a lap of a file, or the whole file (no lap). Its identity is
// (source, lap).
struct ComparedEntry {
  CompareSource source;
  std::optional<std::size_t> lap;
  double time_offset = 0.0;  // s, added to the start-aligned time
  CurveColor colour;
};

// What the delta channels are measured against.
enum class DeltaRefMode : std::uint8_t { Fastest = 0, First = 1, Chosen = 2 };

// The selection designated with "Δréf".
struct DeltaRefChoice {
  CompareSource source;
  std::optional<std::size_t> lap;
  bool operator==(const DeltaRefChoice&) const = default;
};

// The comparison of laps and files. None of it is saved: a comparison lasts while its session
// stays open, except the reference mode and choice, which outlive a session change.
struct Comparison {
  bool compare_mode = false;
  std::vector<ComparedFile> compared_files;
  std::vector<ComparedEntry> compared_entries;  // in tick order; entry 0 aligns the others
  DeltaRefMode delta_ref_mode = DeltaRefMode::Fastest;
  std::optional<DeltaRefChoice> delta_ref_choice;
  std::optional<std::size_t> offset_drag_entry;  // follows horizontal drags in time windows
  unsigned compare_colour_counter = 0;           // entries ticked since the session opened
  std::string comparison_signature;              // last one seen by the refresh
  ComparisonRebuild rebuild;                     // the channels being rebuilt off the frame
};

}  // namespace vexo
