#pragma once
// A copy of a session taken a frame's copy budget at a time, for a worker that must not read
// the live session (the UI thread changes it). The time base and the channels' values are
// staged; the rest is small and copied when the last value is in, so a rename meanwhile is
// not lost. Channels' own time bases are shared, not copied.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/staged_copy.h"
#include "data/dataset.h"

namespace vexo {

struct StagedDatasetCopy {
  // Where each staged list was read from: the dataset's time base, then each channel's values.
  struct Origin {
    const double* data = nullptr;
    std::size_t size = 0;
    bool operator==(const Origin&) const = default;
  };
  std::vector<Origin> origins;
  std::uint64_t data_version = 0;
  std::vector<Samples> lists;              // in the order of `origins`
  std::size_t next = 0;                    // the list being copied
};

// Copies the next values of `from` within the budget, starting over when `from` changed since
// the last call (another version, a list moved or resized, a channel added or dropped). The
// whole copy once every value is in, the staging then left empty.
std::optional<Dataset> stage_dataset_copy(StagedDatasetCopy& staged, const Dataset& from,
                                          CopyBudget& budget);

// The bytes staged so far.
std::size_t staged_bytes(const StagedDatasetCopy& staged);

}  // namespace vexo
