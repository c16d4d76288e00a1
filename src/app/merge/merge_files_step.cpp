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
#include "base/release_off_frame.h"
#include "data/logger_open.h"
#include "data/merge_carry_over.h"
#include "data/staged_dataset_copy.h"
#include "i18n/i18n.h"
#include "i18n/job_failure_text.h"
#include "session/install/merged_session_install.h"
#include "session/install/session_guard.h"
#include "session/merge/merge_dialog_model.h"
#include "session/merge/merged_video.h"
#include "session/video/vbox_clock_offset.h"

namespace vexo {

namespace {

// The merge's inputs are copies, so the session stays on screen and the list stays whole
// whatever the merge's outcome. The session changes under the frame's other steps and is
// gigabytes: its copy is staged here, a copy budget per frame, and started over if the session
// changes meanwhile. The entries stay as they are until the merge has ended (the window edits
// none of them meanwhile, and a closed session drops the job before the list), so the worker
// copies them itself and no frame waits for it.
void start_merge(SessionJobs& jobs, const LoadedSession& loaded, const MergeDialogState& dialog) {
  if (!loaded.session || jobs.merge) return;
  jobs.merge.emplace(MergeJob{.session = {},
                              .job = std::nullopt,
                              .progress = std::make_shared<std::atomic<double>>(0.0),
                              .entries = dialog.entries.size()});
}

// The worker that merges the session's whole copy with the first entries of the list.
void start_merge_worker(MergeJob& merge, MergeSource session, const std::vector<MergeEntry>& list,
                        std::vector<AliasConfig> aliases) {
  std::vector<MergeSource> sources;
  sources.push_back(std::move(session));
  const std::span<const MergeEntry> entries =
      std::span<const MergeEntry>(list).first(std::min(merge.entries, list.size()));
  auto copied = std::make_shared<std::latch>(1);
  merge.job = start_job<PreparedMerge>(
      [sources = std::move(sources), entries, copied, progress = merge.progress,
       aliases = std::move(aliases)](std::stop_token stop) mutable -> Result<PreparedMerge> {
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

// True when the offset of later VBOX files changed, for the preferences file.
bool shift_clock(MergeEntry& entry, double hours, PreferenceState& prefs, StatusLine& status) {
  shift_entry_clock(entry, hours);
  status.status_note = StatusNote{clock_shifted_note(entry.name, hours), false};
  if (!is_vbo_file_name(entry.file_name)) return false;
  // Later VBOX files open with the corrected offset, as long as it is one a logger's clock
  // can be set to: a shift across years would move every later log by as much.
  const double remembered = prefs.user.vbo_utc_offset_h + hours;
  if (!is_clock_setting_offset(remembered)) {
    status.status_note->text += offset_not_remembered_note();
    return false;
  }
  prefs.user.vbo_utc_offset_h = remembered;
  return true;
}

void add_entry(MergeDialogState& dialog, StatusLine& status, fw::FileDialogs* dialogs) {
  if (!dialogs) return;
  const auto path = dialogs->open_file(merge_file_filters());
  if (!path) return;
  std::optional<Dataset> loaded;
  const bool returned = run_guarded(status, [&] {
    auto read = load_data_file(*path);
    if (!read) {
      status.error_text = read.error();
      return;
    }
    loaded = std::move(*read);
  });
  if (!returned || !loaded) return;
  MergeEntryNames names = merge_entry_names(*path);
  dialog.entries.push_back(MergeEntry{.dataset = std::move(*loaded),
                                      .name = std::move(names.name),
                                      .file_name = std::move(names.file_name)});
  status.error_text.reset();
}

// Draws the window with its base label and clock taken from the session; what its rows and
// buttons asked for.
MergeDialogRequests merge_window(MergeDialogState& dialog, const LoadedSession& loaded,
                                 const SessionJobs& jobs) {
  std::string base_label;
  std::optional<double> base_clock;
  if (loaded.session) {
    base_label = merge_base_label(loaded.session->source);
    base_clock = merge_clock(*loaded.session);
  }
  std::optional<double> merging;
  if (jobs.merge) merging = jobs.merge->progress->load(std::memory_order_relaxed);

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
  return requests;
}

}  // namespace

void open_merge_window(MergeDialogState& dialog) {
  dialog.open = true;
}

// A merged session replaces the loaded one and takes the merged entries off the list; a
// failed merge says why and leaves the list and the window as they were. Until the worker
// starts, the session is copied within what is left of the frame's copy budget; the worker
// starts with the last share.
void poll_merge(MergeDialogState& dialog, SessionJobs& jobs, const LoadedSession& loaded,
                CopyBudget& copies, const std::vector<AliasConfig>& aliases, StatusLine& status,
                const MergeInstall& install) {
  if (!jobs.merge) return;
  if (!loaded.session) {
    jobs.merge.reset();
    return;
  }
  MergeJob& merge = *jobs.merge;
  if (!merge.job) {
    fw::context().request_repaint();
    std::optional<Dataset> session;
    if (!run_guarded(status, [&] {
          session = stage_dataset_copy(merge.session, *loaded.session, copies);
        })) {
      jobs.merge.reset();
      return;
    }
    if (!session) return;
    start_merge_worker(
        merge, MergeSource{std::move(*session), merge_base_name(loaded.session->source), 0.0},
        dialog.entries, aliases);
    // Its answer is looked for from the next frame on: the frame that starts a merge never
    // also installs it, whatever the worker's pace.
    return;
  }
  auto got = merge.job->try_receive();
  if (!got.value && !got.closed) return;
  const std::size_t merged_entries = merge.entries;
  jobs.merge.reset();
  if (!got.value) return;
  Result<PreparedMerge> result = std::move(*got.value);
  if (!result) {
    status.error_text = job_failure_text(result.error());
    return;
  }
  const std::span<const MergeEntry> listed = dialog.entries;
  const std::optional<MergedVideo> video =
      merged_video(listed.first(std::min(merged_entries, listed.size())), result->merged);
  if (!install(std::move(result->merged), std::move(result->prepared), video)) return;
  // The merged files' samples are in the session now: their own copies are freed off the
  // frame that installs it.
  std::vector<MergeEntry>& entries = dialog.entries;
  const auto merged_end =
      entries.begin() + static_cast<std::ptrdiff_t>(std::min(merged_entries, entries.size()));
  std::vector<MergeEntry> done(std::make_move_iterator(entries.begin()),
                               std::make_move_iterator(merged_end));
  entries.erase(entries.begin(), merged_end);
  run_guarded(status, [&] { release_off_frame(std::move(done)); });
  dialog.open = false;
}

bool show_merge_window(MergeDialogState& dialog, SessionJobs& jobs, const LoadedSession& loaded,
                       PreferenceState& prefs, StatusLine& status, fw::FileDialogs* file_dialogs) {
  if (!dialog.open) return false;
  const MergeDialogRequests requests = merge_window(dialog, loaded, jobs);

  // The list being merged is not edited under the merge.
  bool prefs_changed = false;
  if (!jobs.merge) {
    std::vector<MergeEntry>& entries = dialog.entries;
    if (requests.remove && *requests.remove < entries.size())
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*requests.remove));
    const auto& shift = requests.shift_clock;
    prefs_changed = shift && shift->first < entries.size() &&
                    shift_clock(entries[shift->first], shift->second, prefs, status);
    if (requests.add) add_entry(dialog, status, file_dialogs);
  }
  if (requests.merge) {
    // Without a session there is nothing to merge into: the window just closes.
    if (!loaded.session) dialog.open = false;
    start_merge(jobs, loaded, dialog);
  }
  if (requests.close) dialog.open = false;
  return prefs_changed;
}

}  // namespace vexo
