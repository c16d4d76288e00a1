/*
 * Builds a full copy of a dataset over several calls, each spending part of a copy budget. The
 * lists of samples are copied one after another into the staging, where an index keeps the place
 * between calls. Once the last list is in, the remaining fields are read from the source and
 * joined with them.
 */
#include "data/staged_dataset_copy.h"

#include <utility>

namespace vexo {

namespace {

// Entry 0 is the time base and entry i + 1 is channel i, the numbering that list_of and assembled
// also follow.
std::vector<StagedDatasetCopy::Origin> origins_of(const Dataset& ds) {
  std::vector<StagedDatasetCopy::Origin> out;
  out.reserve(ds.channels.size() + 1);
  out.push_back({ds.time.data(), ds.time.size()});
  for (const Channel& ch : ds.channels) out.push_back({ch.values.data(), ch.values.size()});
  return out;
}

const Samples& list_of(const Dataset& ds, std::size_t i) {
  return i == 0 ? ds.time : ds.channels[i - 1].values;
}

// Every field but the staged lists, read now.
Dataset assembled(const Dataset& from, std::vector<Samples>& lists) {
  Dataset to;
  to.source = from.source;
  to.time = std::move(lists[0]);
  to.epoch_utc = from.epoch_utc;
  to.epoch_hint_utc = from.epoch_hint_utc;
  to.notes = from.notes;
  to.data_version = from.data_version;
  to.channels.reserve(from.channels.size());
  for (std::size_t i = 0; i < from.channels.size(); ++i) {
    const Channel& ch = from.channels[i];
    to.channels.push_back(Channel{.name = ch.name,
                                  .values = std::move(lists[i + 1]),
                                  .time = ch.time,
                                  .cal = ch.cal,
                                  .filter = ch.filter,
                                  .formula = ch.formula,
                                  .is_virtual = ch.is_virtual});
  }
  return to;
}

}  // namespace

std::optional<Dataset> stage_dataset_copy(StagedDatasetCopy& staged, const Dataset& from,
                                          CopyBudget& budget) {
  std::vector<StagedDatasetCopy::Origin> now = origins_of(from);
  // Address and size reveal a moved or resized list; a change made in place shows only through
  // data_version. A new staging has no origins, so it always starts here.
  if (now != staged.origins || from.data_version != staged.data_version ||
      staged.lists.size() != now.size()) {
    staged = StagedDatasetCopy{};
    staged.lists.resize(now.size());
    staged.origins = std::move(now);
    staged.data_version = from.data_version;
  }
  while (staged.next < staged.lists.size()) {
    if (!copy_within_budget(staged.lists[staged.next], list_of(from, staged.next), budget))
      return std::nullopt;
    ++staged.next;
  }
  Dataset copy = assembled(from, staged.lists);
  // Without this reset, a call with unchanged origins would skip the loop and return the
  // moved-from lists.
  staged = StagedDatasetCopy{};
  return copy;
}

std::size_t staged_bytes(const StagedDatasetCopy& staged) {
  std::size_t bytes = 0;
  for (const Samples& list : staged.lists) bytes += list.size() * sizeof(double);
  return bytes;
}

}  // namespace vexo
