#include "app/commands/file_commands.h"

#include <algorithm>
#include <utility>

#include "analysis/joined_laps.h"
#include "data/v3d_writer.h"
#include "session/install/session_install.h"
#include "session/loading/session_changes.h"
#include "session/menus/file_dialog_requests.h"

namespace vexo {

namespace {

// Takes the named channels out of a data set for the length of a write and puts them back
// in their places afterwards: moves only, so a large session is not copied to be saved.
class ChannelsSetAside {
 public:
  ChannelsSetAside(Dataset& ds, const std::vector<std::string>& names) : ds_(ds) {
    if (names.empty()) return;
    std::vector<Channel> kept;
    kept.reserve(ds.channels.size());
    for (std::size_t i = 0; i < ds.channels.size(); ++i) {
      Channel& ch = ds.channels[i];
      if (std::find(names.begin(), names.end(), ch.name) != names.end()) {
        aside_.emplace_back(i, std::move(ch));
      } else {
        kept.push_back(std::move(ch));
      }
    }
    ds.channels = std::move(kept);
  }
  ~ChannelsSetAside() {
    for (auto& [index, ch] : aside_) {
      ds_.channels.insert(ds_.channels.begin() + static_cast<std::ptrdiff_t>(index), std::move(ch));
    }
  }
  ChannelsSetAside(const ChannelsSetAside&) = delete;
  ChannelsSetAside& operator=(const ChannelsSetAside&) = delete;

 private:
  Dataset& ds_;
  std::vector<std::pair<std::size_t, Channel>> aside_;  // ascending original index
};

// The lap settings of laps written end to end: one manual cut at each junction.
LapConfig joined_lap_config(const std::vector<JoinSegment>& segments) {
  LapConfig config{{}, std::nullopt, std::nullopt, 0.0, std::nullopt};
  for (std::size_t i = 1; i < segments.size(); ++i) config.manual.push_back(segments[i].offset);
  return config;
}

}  // namespace

void open_file_dialog(fw::FileDialogs* dialogs, SessionOpens& opening,
                      const std::vector<AliasConfig>& aliases) {
  if (!dialogs) return;
  auto path = dialogs->open_file(session_open_filters());
  if (!path) return;
  open_path(opening, aliases, std::move(*path));
}

std::optional<std::filesystem::path> save_v3d_file(fw::FileDialogs* dialogs, LoadedSession& loaded,
                                                   const AnalysisSettings& analysis,
                                                   StatusLine& status) {
  if (!loaded.session || !dialogs) return std::nullopt;
  const fw::SaveFileRequest request = v3d_save_request(loaded.session->source);
  auto chosen = dialogs->save_file(request);
  if (!chosen) return std::nullopt;
  // The dialog completes a bare name itself; completing it here as well keeps a bare name
  // from being written where the open command would read it as CSV, whatever dialog is used.
  const std::filesystem::path path = fw::with_default_extension(*chosen, request.default_extension);

  // Laps deleted by hand: only the remaining ones are written, end to end, each junction a
  // manual cut, so the file opens again to exactly those laps.
  const bool joined = loaded.laps_edited && !loaded.session_laps.empty();
  Result<void> written = [&] {
    const ChannelsSetAside aside(*loaded.session, loaded.alias_channels);
    if (!joined) {
      return write_v3d_file(path, *loaded.session, analysis.lap_config, analysis.aliases);
    }
    const JoinedLaps laps = concatenate_laps(*loaded.session, loaded.session_laps);
    return write_v3d_file(path, laps.dataset, joined_lap_config(laps.segments), analysis.aliases);
  }();
  if (!written) {
    status.error_text = written.error();
    return std::nullopt;
  }
  status.error_text.reset();
  mark_session_saved(loaded, analysis.lap_config);
  return path;
}

}  // namespace vexo
