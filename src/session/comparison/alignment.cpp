#include "session/comparison/alignment.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/auto_align.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"

namespace vexo {
namespace {

// The names of the session's channels that the time windows of the active tab show, sorted and
// each once, with the extra filter of the first curve showing it: the alignment matches what
// those windows draw.
std::map<std::string, Filter> displayed_channels(const LoadedSession& loaded,
                                                 const ViewState& view) {
  std::map<std::string, Filter> out;
  if (!loaded.session) return out;
  const std::vector<Channel>& channels = loaded.session->channels;
  for (const PlotWindow& w : view.windows) {
    if (w.kind != PlotKind::Time) continue;
    for (const PlotCurve& c : w.curves) {
      if (c.channel < channels.size()) out.emplace(channels[c.channel].name, c.filter);
    }
  }
  return out;
}

struct Selection {
  const Dataset* dataset = nullptr;
  double start = 0.0;
  double end = 0.0;
};

// The entry's data set and its own start and end; none when its file, lap or time base is
// missing.
std::optional<Selection> selection_of(const LoadedSession& loaded, const Comparison& compare,
                                      const ComparedEntry& entry) {
  const Dataset* dataset = nullptr;
  const std::vector<Lap>* laps = nullptr;
  if (const auto file = compared_file_index(entry.source)) {
    if (*file >= compare.compared_files.size()) return std::nullopt;
    dataset = &compare.compared_files[*file].dataset;
    laps = &compare.compared_files[*file].laps;
  } else {
    if (!loaded.session) return std::nullopt;
    dataset = &*loaded.session;
    laps = &loaded.session_laps;
  }
  if (entry.lap) {
    if (*entry.lap >= laps->size()) return std::nullopt;
    const Lap& lap = (*laps)[*entry.lap];
    return Selection{dataset, lap.start, lap.end};
  }
  if (dataset->time.empty()) return std::nullopt;
  return Selection{dataset, dataset->time.front(), dataset->time.back()};
}

// One channel on both sides, as displayed: the session's values go through its calibration
// and filters, while a compared file's values already carry the session's at the time it was
// added (and its channels no calibration), so the same call gives what each window draws.
struct DisplayedPair {
  std::span<const double> reference_times;
  ChannelValues reference;
  std::span<const double> selection_times;
  ChannelValues selection;
};

std::vector<DisplayedPair> displayed_pairs(const std::map<std::string, Filter>& names,
                                           const Dataset& reference, const Dataset& selection) {
  std::vector<DisplayedPair> out;
  for (const auto& [name, filter] : names) {
    const auto r = find_channel_exact(reference, name);
    const auto s = find_channel_exact(selection, name);
    if (!r || !s) continue;
    out.push_back({effective_time(reference, reference.channels[*r]),
                   channel_display_values(reference, *r, filter),
                   effective_time(selection, selection.channels[*s]),
                   channel_display_values(selection, *s, filter)});
  }
  return out;
}

void set_error(StatusLine& status, const char* fr, const char* en) {
  status.error_text = std::string(translate(fr, en));
}

}  // namespace

void run_alignment_request(Comparison& compare, StatusLine& status, const LoadedSession& loaded,
                           const ViewState& view, std::size_t p) {
  std::vector<ComparedEntry>& entries = compare.compared_entries;
  if (p == 0 || p >= entries.size()) return;
  const std::map<std::string, Filter> names = displayed_channels(loaded, view);
  if (names.empty()) {
    set_error(status, "Recalage : aucun canal affiché dans une fenêtre temps.",
              "Align: no channel displayed in a time window.");
    return;
  }
  const std::optional<Selection> reference = selection_of(loaded, compare, entries[0]);
  const std::optional<Selection> selection = selection_of(loaded, compare, entries[p]);
  std::vector<DisplayedPair> shown;
  if (reference && selection)
    shown = displayed_pairs(names, *reference->dataset, *selection->dataset);
  if (shown.empty()) {
    set_error(status, "Recalage : canaux affichés introuvables dans les deux sélections.",
              "Align: displayed channels not found in both selections.");
    return;
  }
  std::vector<AlignChannelPair> pairs;
  pairs.reserve(shown.size());
  for (const DisplayedPair& d : shown) {
    pairs.push_back(
        {d.reference_times, d.reference.values(), d.selection_times, d.selection.values()});
  }
  const double duration = reference->end - reference->start;
  const double selection_duration = selection->end - selection->start;
  const double shorter =
      std::isnan(selection_duration) ? duration : std::min(duration, selection_duration);
  const double half_width = 0.5 * shorter;
  entries[p].time_offset = auto_align_offset(pairs, reference->start - entries[0].time_offset,
                                             duration, selection->start, half_width);
  status.error_text.reset();
}

}  // namespace vexo
