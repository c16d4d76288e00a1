#include "session/install/session_open.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/platform.h"
#include "base/read_cancelled.h"
#include "data/video_telemetry.h"
#include "i18n/i18n.h"
#include "i18n/job_failure_text.h"
#include "session/install/session_guard.h"
#include "session/install/session_install.h"
#include "session/prefs/stored_prefs.h"

namespace vexo {

namespace {

// The readers say what is wrong; which file it is wrong with is said here, once for all of
// them.
std::string open_failure_text(const std::filesystem::path& path, std::string error) {
  // A camera video or a VBOX log is answered with where it opens instead, already by name.
  if (goes_to_video_telemetry(path)) return error;
  // A run folder given with a trailing separator is named by its last component.
  const std::filesystem::path name =
      path.has_filename() ? path.filename() : path.parent_path().filename();
  return fmt::format(fmt::runtime(translate("{} : {}", "{}: {}")), platform::path_display(name),
                     error);
}

}  // namespace

void open_path(SessionOpens& opens, const std::vector<AliasConfig>& aliases,
               std::filesystem::path path) {
  open_path_reading(opens, aliases, std::move(path), read_session_file);
}

void open_path_reading(SessionOpens& opens, const std::vector<AliasConfig>& aliases,
                       std::filesystem::path path, SessionFileReader read) {
  // A replaced read is dropped: asked to stop, it ends off the frame.
  opens.pending.reset();
  // The aliases the install will apply, for the worker to prepare the data set with.
  auto job = start_job<SessionFile>(
      [path, read = std::move(read), aliases](std::stop_token stop) -> Result<SessionFile> {
        Result<SessionFile> file = read(path, std::move(stop));
        if (file) file->prepared = prepare_session(file->dataset, aliases);
        return file;
      });
  opens.pending.emplace(SessionOpening{std::move(path), std::move(job)});
}

bool poll_session_open(AppState& state) {
  SessionOpens& opens = state.opening;
  if (!opens.pending) return false;
  auto got = opens.pending->job.try_receive();
  if (!got.value && !got.closed) return true;
  const std::filesystem::path path = std::move(opens.pending->path);
  opens.pending.reset();
  if (!got.value) return false;
  Result<SessionFile> read = std::move(*got.value);
  if (!read) {
    if (!is_read_cancelled(read.error())) {
      state.status.error_text = open_failure_text(path, job_failure_text(read.error()));
    }
    return false;
  }
  if (!install_session_file(state, std::move(*read))) return false;
  run_guarded(state.status, [&] {
    state.prefs.user.last_file = platform::path_display(path);
    store_prefs(state.prefs, state.analysis.lap_config);
  });
  return false;
}

}  // namespace vexo
