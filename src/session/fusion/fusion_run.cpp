#include "session/fusion/fusion_run.h"

#include <utility>

#include "fusion/navigation_filter.h"
#include "fusion/orientation_filter.h"
#include "fusion_mono/mono_antenna.h"
#include "session/analysis/fusion_dock_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

std::optional<std::vector<Channel>> run_fusion_mode(const Dataset& ds, const FusionConfig& config) {
  switch (config.mode) {
    case FusionMode::MonoAntenna:
      return fusion::fuse_mono_antenna(ds, config);
    case FusionMode::Navigation:
      return fusion::fuse_navigation(ds, config);
    case FusionMode::Orientation:
      break;
  }
  return fusion::fuse_orientation(ds, config);
}

void run_fusion(FusionDockState& dock, const std::optional<FusionConfig>& config,
                LoadedSession& loaded) {
  if (!std::exchange(dock.run_requested, false)) return;
  if (!config || !loaded.session) return;
  // A copy: the run never sees a record the dock might edit, and the step may outlive it.
  const FusionConfig settings = *config;
  std::optional<std::vector<Channel>> channels = run_fusion_mode(*loaded.session, settings);
  if (!channels) return;
  loaded.channel_changes.add(InstallFusedChannels{std::move(*channels)});
}

}  // namespace vexo
