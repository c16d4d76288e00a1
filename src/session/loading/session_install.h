#pragma once
// Getting a session in and out: every way of loading data ends in `open_path` (session_open.h)
// or `install_session`, which rebuild what derives from the session in a fixed order (aliases
// before the layout, derived channels before the laps, laps before the circuit).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/loading/session_file_read.h"
#include "session/loading/session_open.h"
#include "session/shell/app_state.h"

namespace vexo {

// An exception while reading or installing (memory running out, a reader's fault) becomes
// the status line's error, and the previous session stays as it was; false then.
bool install_session(AppState& state, Dataset dataset, std::optional<V3dHeaderExtras> extras);
// The same with a data set that may have been prepared on a worker: the install then does
// nothing that grows with the samples, unless the aliases changed since the preparation.
bool install_session_file(AppState& state, SessionFile file);
void close_session(AppState& state, bool reset_layout);

// The library circuit at `index`: its finish line and its splits, then the laps again; on a
// session with track coordinates its georeference comes first, asked of the channel step,
// which cuts the laps on the placed track.
void apply_circuit(LoadedSession& loaded, Comparison& compare, const ViewState& view,
                   StatusLine& status, AnalysisSettings& analysis, std::size_t index);
void apply_channel_aliases(LoadedSession& loaded, const std::vector<AliasConfig>& aliases);
// Rebuilds every curve's displayed values against the shown data set.
void refresh_all_curve_caches(ViewState& view, const LoadedSession& loaded);

void remove_channels_named(std::vector<Channel>& channels, const std::vector<std::string>& names);
void remove_computed_channel(std::vector<Channel>& channels, std::string_view name);
void remove_fused_channels(std::vector<Channel>& channels);

// The extension test of the open path: the dispatcher's table selects the V3D reader
// ("v3d" in any case).
bool has_v3d_extension(const std::filesystem::path& path);

}  // namespace vexo
