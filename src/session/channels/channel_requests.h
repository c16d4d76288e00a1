#pragma once
// The edits of the session's channel table that windows, commands and jobs ask for during a
// frame. The loaded session keeps them until the frame's channel step makes them
// (channel_panel/channel_changes.h).

#include <string>
#include <variant>
#include <vector>

#include "data/alias_config.h"
#include "data/dataset.h"
#include "rtk/corrected_channels.h"
#include "session/channels/channel_edits.h"
#include "session/channels/formula_result.h"
#include "settings/layout_config.h"

namespace vexo {

// A computed channel stored under `name` (replacing one of that name, keeping its
// calibration and filter); `time` empty for the session's own time base. An `automatic`
// channel is one the program makes by itself (a comparison's distance and deltas): no work
// of the user's that a session file would have to keep.
struct StoreComputedChannel {
  std::string name;
  Samples values;
  SharedTime time;
  std::string unit;
  bool automatic = false;
};

// The computed channel of that name taken out of the table, if there is one. Removals with
// `drop_waiting_curves` go together (a comparison's deltas): once one of them took its
// channel out, the curves waiting for any of their names go too.
struct RemoveComputedChannel {
  std::string name;
  bool automatic = false;
  bool drop_waiting_curves = false;
};

// The virtual-channel editor's Add or Update button, with the editor's fields as they stand
// when the step runs; a refusal goes back to the editor.
struct SubmitFormulaChannel {};

// The formula channel of that name deleted.
struct DeleteFormulaChannel {
  std::string name;
};

// The laps or the choice of laps changed: the joined-laps view is built again from the
// chosen laps; with `frame_windows` the active tab's time windows are then framed on what is
// shown, the cursor at its start.
struct LapViewChanged {
  bool frame_windows = false;
};

// The georeference's position channels are among the requests: once they are stored, the
// live map is rebuilt on them (a map opened on the session without one) and, with
// `cut_laps`, the laps are cut again on them.
struct TrackGeoreferenced {
  bool cut_laps = false;
};

// A formula worker's answer, installed where the same formula channel still stands.
struct InstallFormulaValues {
  FormulaRecomputeResult result;
};

// The alias list is now `aliases`: the alias channels are made again from it, every curve of
// every tab is bound again by name and the laps are cut again. Curves that lose their channel
// are held in the alias window's record and come back once a later edit brings it back.
// Without `cut_laps` the caller cuts the laps itself once it is done.
struct AliasesChanged {
  std::vector<AliasConfig> aliases;
  bool cut_laps = true;
};

// A layout's virtual channels, calibrations and filters. Without `overlay` the session's
// formula channels go and every calibration and filter is cleared first: the lists are the
// whole truth. With it (a session being installed) the session file's own settings stay and
// the lists are laid over them.
struct ApplyChannelSettings {
  std::vector<VirtualChannelConfig> virtual_channels;
  std::vector<ChannelCalConfig> calibrations;
  std::vector<ChannelFilterConfig> filters;
  bool overlay = false;
};

// A fusion run's channels in place of the computed "fused_" channels of earlier runs (an
// empty list only removes those); the active tab's windows then get their fixed scales fitted
// to what they show, since the fused values change under their curves.
struct InstallFusedChannels {
  std::vector<Channel> channels;
};

// A finished base correction's channels stored in the session; they become the kept list
// that a later fusion run stores again.
struct InstallRtkChannels {
  std::vector<rtk::CorrectedChannel> channels;
};

using ChannelRequest =
    std::variant<ChannelEdit, StoreComputedChannel, RemoveComputedChannel, SubmitFormulaChannel,
                 DeleteFormulaChannel, LapViewChanged, TrackGeoreferenced, InstallFormulaValues,
                 AliasesChanged, ApplyChannelSettings, InstallFusedChannels, InstallRtkChannels>;

// The requests of one frame, in the order they were made.
struct ChannelChanges {
  std::vector<ChannelRequest> requests;

  bool empty() const { return requests.empty(); }
  void add(ChannelRequest request) { requests.push_back(std::move(request)); }
  void append(ChannelChanges more);
};

}  // namespace vexo
