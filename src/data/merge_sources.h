#pragma once
// Several loaded sessions put onto one timeline: every channel of every source, its name
// prefixed by the source's, aligned by the sources' UTC clocks when they have them and by a
// manual offset otherwise.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/dataset.h"

namespace vexo {

struct MergeSource {
  Dataset dataset;  // only epoch_utc, the time base and the channels are used
  std::string name;
  double offset_s = 0.0;  // where its time zero lands when UTC alignment does not apply
};

// Where one source went: the prefix before its channels' names and the time its time zero
// landed at on the merged timeline.
struct MergePlacement {
  std::string prefix;
  double offset_s = 0.0;
};

struct MergedSession {
  Dataset dataset;
  std::vector<std::string> notes;          // how the sources were aligned, in the current language
  std::vector<MergePlacement> placements;  // one per source, in source order
};

// Told the fraction of the samples placed so far (0 to 1) after each channel; returning
// false stops the merge there.
using MergeProgress = std::function<bool(double done)>;

// On success the channels are moved out of `sources` (a merge of big sessions must not hold
// two copies of them) and the sources are left without channels; on failure they are left
// exactly as they were, so the caller can put its session back. Channels that shared their
// times in a source share them in the merge. A merge stopped by `progress` fails with sources
// partly emptied: only a caller that drops them stops one.
Result<MergedSession> merge_sources(std::vector<MergeSource>& sources,
                                    const MergeProgress& progress = {});

// The prefix a source name gives its channels: trimmed, ':' replaced by '_', "source" when empty.
std::string source_prefix(std::string_view name);
std::string replace_colons(std::string_view text);

// "%Y-%m-%d %H:%M:%S UTC" of whole seconds toward zero; empty when out of range.
std::string format_utc_seconds(double t);

}  // namespace vexo
