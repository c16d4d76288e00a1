#include "session/loading/session_changes.h"

#include <algorithm>

namespace vexo {

SessionSaveMark session_save_mark(const LoadedSession& loaded, const LapConfig& lap_config) {
  SessionSaveMark mark;
  if (!loaded.session) return mark;
  mark.lap_config = lap_config;
  mark.laps_edited = loaded.laps_edited;
  // Formula channels come back from the layout; the others live only in a session file.
  for (const Channel& ch : loaded.session->channels) {
    if (ch.is_virtual && !ch.formula) mark.computed_channels.push_back(ch.name);
  }
  return mark;
}

void mark_session_saved(LoadedSession& loaded, const LapConfig& lap_config) {
  loaded.saved_mark = session_save_mark(loaded, lap_config);
}

void mark_automatic_channels_saved(LoadedSession& loaded, const LapConfig& lap_config,
                                   std::span<const std::string_view> names) {
  if (!loaded.session) return;
  const auto automatic = [&](const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  std::vector<std::string>& saved = loaded.saved_mark.computed_channels;
  std::vector<std::string> kept;
  for (std::string& n : session_save_mark(loaded, lap_config).computed_channels) {
    if (automatic(n) || std::find(saved.begin(), saved.end(), n) != saved.end())
      kept.push_back(std::move(n));
  }
  // A channel of the user's that is gone since the save still counts as a change.
  for (const std::string& n : saved) {
    if (!automatic(n) && std::find(kept.begin(), kept.end(), n) == kept.end()) kept.push_back(n);
  }
  saved = std::move(kept);
}

bool session_has_unsaved_changes(const LoadedSession& loaded, const LapConfig& lap_config) {
  return loaded.session && session_save_mark(loaded, lap_config) != loaded.saved_mark;
}

}  // namespace vexo
