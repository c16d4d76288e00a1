#include "app/merge/merge_files_step.h"

// Each frame: a finished merge is installed (open window or not); then, while the window is
// open, its base label and clock are taken from the session, the window is drawn, and its
// requests are carried out in a fixed order: remove, shift a clock, add, merge, close.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <latch>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "VexoFramework/context.h"
#include "VexoFramework/dialog_stack.h"
#include "app/merge/merge_dialog.h"
#include "app/shell/ui_state.h"
#include "base/release_off_frame.h"
#include "data/logger_open.h"
#include "data/merge_carry_over.h"
#include "data/staged_dataset_copy.h"
#include "i18n/i18n.h"
#include "i18n/job_failure_text.h"
#include "session/loading/session_guard.h"
#include "session/merge/merge_dialog_model.h"
#include "session/merge/merged_session_install.h"
#include "session/shell/prefs_store.h"

namespace vexo {

namespace {

// The merge's inputs are copies, so the session stays on screen and the list stays whole
// whatever the merge's outcome. The session changes under the frame's other steps and is
// gigabytes: its copy is staged here, a copy budget per frame, and started over if the session
// changes meanwhile. The entries stay as they are until the merge has ended (the window edits
// none of them meanwhile, and a closed session drops the job before the list), so the worker
// copies them itself and no frame waits for it.
void start_merge(AppState& state) {
  if (!state.loaded.session || state.jobs.merge) return;
  state.jobs.merge.emplace(MergeJob{.session = {},
                                    .job = std::nullopt,
                                    .progress = std::make_shared<std::atomic<double>>(0.0),
                                    .entries = state.dialogs.merge.entries.size()});
}

// Copies the session within what is left of the frame's copy budget; the worker starts with
// the last share.
void stage_merge(AppState& state) {
  MergeJob& merge = *state.jobs.merge;
  if (merge.job) return;
  fw::context().request_repaint();
  std::optional<Dataset> session;
  if (!run_guarded(state.status, [&] {
        session = stage_dataset_copy(merge.session, *state.loaded.session, state.view.frame_copies);
      })) {
    state.jobs.merge.reset();
    return;
  }
  if (!session) return;
  std::vector<MergeSource> sources;
  sources.push_back(
      MergeSource{std::move(*session), merge_base_name(state.loaded.session->source), 0.0});
  const std::span<const MergeEntry> entries =
      std::span<const MergeEntry>(state.dialogs.merge.entries)
          .first(std::min(merge.entries, state.dialogs.merge.entries.size()));
  auto copied = std::make_shared<std::latch>(1);
  merge.job = start_job<PreparedMerge>(
      [sources = std::move(sources), entries, copied, progress = merge.progress,
       aliases = state.analysis.aliases](std::stop_token stop) mutable -> Result<PreparedMerge> {
        try {
          append_entry_copies(sources, entries);
        } catch (...) {
          copied->count_down();
          throw;
        }
        copied->count_down();
        // The session's formula channels, carried first as the install carries them, so the
        // channels prepared below follow them as they would.
        Dataset formulas;
        carry_formula_channels(sources.front().dataset, formulas);
        auto merged = merge_sources(sources, [&](double done) {
          progress->store(done, std::memory_order_relaxed);
          return !stop.stop_requested();
        });
        // Freed here: the frame that drops the finished job would wait for it.
        sources.clear();
        if (!merged) return Err(merged.error());
        if (!merged->placements.empty()) carry_formula_channels(formulas, merged->dataset);
        SessionPreparation prepared = prepare_session(merged->dataset, std::move(aliases));
        return PreparedMerge{std::move(*merged), std::move(prepared)};
      });
  merge.entries_read = MergeEntriesRead(std::move(copied));
}

// A merged session replaces the loaded one and takes the merged entries off the list; a
// failed merge says why and leaves the list and the window as they were.
void poll_merge(AppState& state) {
  if (!state.jobs.merge) return;
  if (!state.loaded.session) {
    state.jobs.merge.reset();
    return;
  }
  stage_merge(state);
  if (!state.jobs.merge || !state.jobs.merge->job) return;
  auto got = state.jobs.merge->job->try_receive();
  if (!got.value && !got.closed) return;
  const std::size_t merged_entries = state.jobs.merge->entries;
  state.jobs.merge.reset();
  if (!got.value) return;
  Result<PreparedMerge> result = std::move(*got.value);
  if (!result) {
    state.status.error_text = job_failure_text(result.error());
    return;
  }
  if (!install_merged_session(state, std::move(result->merged), std::move(result->prepared)))
    return;
  // The merged files' samples are in the session now: their own copies are freed off the
  // frame that installs it.
  std::vector<MergeEntry>& entries = state.dialogs.merge.entries;
  const auto merged_end =
      entries.begin() + static_cast<std::ptrdiff_t>(std::min(merged_entries, entries.size()));
  std::vector<MergeEntry> done(std::make_move_iterator(entries.begin()),
                               std::make_move_iterator(merged_end));
  entries.erase(entries.begin(), merged_end);
  run_guarded(state.status, [&] { release_off_frame(std::move(done)); });
  state.dialogs.merge.open = false;
}

void shift_clock(AppState& state, std::size_t index, double hours) {
  std::vector<MergeEntry>& entries = state.dialogs.merge.entries;
  if (index >= entries.size()) return;
  MergeEntry& entry = entries[index];
  shift_entry_clock(entry, hours);
  if (is_vbo_file_name(entry.file_name)) {
    // Later VBOX files open with the corrected offset.
    state.prefs.vbo_utc_offset_h += hours;
    store_prefs(state);
  }
  state.status.status_note = StatusNote{clock_shifted_note(entry.name, hours), false};
}

void add_entry(AppState& state) {
  if (!state.ui->file_dialogs) return;
  const auto path = state.ui->file_dialogs->open_file(merge_file_filters());
  if (!path) return;
  std::optional<Dataset> loaded;
  const bool returned = run_guarded(state.status, [&] {
    auto read = load_data_file(*path);
    if (!read) {
      state.status.error_text = read.error();
      return;
    }
    loaded = std::move(*read);
  });
  if (!returned || !loaded) return;
  MergeEntryNames names = merge_entry_names(*path);
  state.dialogs.merge.entries.push_back(MergeEntry{.dataset = std::move(*loaded),
                                                   .name = std::move(names.name),
                                                   .file_name = std::move(names.file_name)});
  state.status.error_text.reset();
}

void carry_out(AppState& state, const MergeDialogRequests& requests) {
  // The list being merged is not edited under the merge.
  const bool merging = state.jobs.merge.has_value();
  std::vector<MergeEntry>& entries = state.dialogs.merge.entries;
  if (!merging && requests.remove && *requests.remove < entries.size())
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*requests.remove));
  if (!merging && requests.shift_clock)
    shift_clock(state, requests.shift_clock->first, requests.shift_clock->second);
  if (!merging && requests.add) add_entry(state);
  if (requests.merge) {
    // Without a session there is nothing to merge into: the window just closes.
    if (!state.loaded.session) state.dialogs.merge.open = false;
    start_merge(state);
  }
  if (requests.close) state.dialogs.merge.open = false;
}

}  // namespace

void open_merge_window(AppState& state) {
  state.dialogs.merge.open = true;
}

void merge_files_step(AppState& state) {
  poll_merge(state);
  MergeDialogState& dialog = state.dialogs.merge;
  if (!dialog.open) return;

  std::string base_label;
  std::optional<double> base_clock;
  if (state.loaded.session) {
    base_label = merge_base_label(state.loaded.session->source);
    base_clock = merge_clock(*state.loaded.session);
  }
  std::optional<double> merging;
  if (state.jobs.merge) merging = state.jobs.merge->progress->load(std::memory_order_relaxed);

  MergeDialogRequests requests;
  bool open = true;
  const std::string title =
      std::string(translate("Fusionner des fichiers", "Merge files")) + "###vexo_merge_files";
  // The height follows the rows (an added file must not push the buttons out of sight); the
  // width is 560 until the user changes it.
  const ImGuiWindow* shown = ImGui::FindWindowByName(title.c_str());
  ImGui::SetNextWindowSize({shown ? shown->SizeFull.x : fw::pt(560), 0.0f}, ImGuiCond_Always);
  if (fw::begin_dialog(title.c_str(), &open)) {
    merge_dialog_body({.base_label = base_label, .base_clock = base_clock, .merging = merging},
                      dialog.entries, requests);
  }
  ImGui::End();
  if (!open) dialog.open = false;
  carry_out(state, requests);
}

}  // namespace vexo
