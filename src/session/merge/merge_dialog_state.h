#pragma once
// What the merge window keeps between frames: its open flag and the sources gathered beside
// the loaded session, in the order they were added; and the merge running off the frame.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/background_job.h"
#include "data/dataset.h"
#include "data/merge_sources.h"
#include "data/staged_dataset_copy.h"
#include "session/loading/session_preparation.h"

namespace vexo {

// The session's video window came with an entry's telemetry: the merge moves the window
// with the entry.
struct EntryVideo {
  std::filesystem::path path;  // the window's video
  double at_zero_s = 0.0;      // the video time at the entry's time zero
};

struct MergeEntry {
  Dataset dataset;
  std::string name;       // edited in the grid; its channels' prefix is made from it
  std::string file_name;  // with its extension: tells VBOX logs apart
  double offset_s = 0.0;  // placement when no UTC alignment applies
  std::optional<EntryVideo> video;
};

struct MergeDialogState {
  bool open = false;
  std::vector<MergeEntry> entries;  // kept while the window is closed
};

// A merged session as its worker hands it over, prepared for its install.
struct PreparedMerge {
  MergedSession merged;
  std::optional<SessionPreparation> prepared;
};

// The worker's reading of the merge window's list: dropping it (with its job) waits until
// the worker has copied the entries, never for the merge itself, so the list may change or
// go once the drop returns.
class MergeEntriesRead {
 public:
  MergeEntriesRead() = default;
  explicit MergeEntriesRead(std::shared_ptr<std::latch> copied) : copied_(std::move(copied)) {}
  MergeEntriesRead(MergeEntriesRead&&) noexcept = default;
  MergeEntriesRead& operator=(MergeEntriesRead&& other) noexcept {
    if (this != &other) {
      wait();
      copied_ = std::move(other.copied_);
    }
    return *this;
  }
  MergeEntriesRead(const MergeEntriesRead&) = delete;
  MergeEntriesRead& operator=(const MergeEntriesRead&) = delete;
  ~MergeEntriesRead() { wait(); }

 private:
  void wait() {
    if (copied_) copied_->wait();
  }
  std::shared_ptr<std::latch> copied_;  // counted down by the worker once it has copied
};

// A merge on its worker. It works on copies of the session and of the entries, so the frame
// keeps showing both, and a failed merge leaves the list as it was; the worker copies the
// entries itself, reading the list until it has (`entries_read`). The session's copy is taken
// by the frames first, a copy budget each, and the worker starts once it is whole. Held with
// the session's jobs: a new or closed session drops it, which stops the worker between
// channels.
struct MergeJob {
  StagedDatasetCopy session;  // until the worker has started
  std::optional<BackgroundJob<PreparedMerge>> job;
  MergeEntriesRead entries_read;  // dropped before the job: the list is free once both are
  std::shared_ptr<std::atomic<double>> progress;  // fraction of the samples placed
  std::size_t entries = 0;  // the first entries of the list, the ones being merged
};

}  // namespace vexo
