#include "session/fusion/fusion_run.h"

#include <utility>

#include "fusion/navigation_filter.h"
#include "fusion/orientation_filter.h"
#include "fusion_mono/mono_antenna.h"
#include "session/analysis/fusion_dock_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

namespace {

// The own times of the first IMU input that has them.
const SharedTime* imu_own_times(const Dataset& ds, const FusionConfig& c) {
  for (const InputRef* input : {&c.ax, &c.ay, &c.az, &c.wx, &c.wy, &c.wz}) {
    if (!input->channel) continue;
    const auto index = find_channel_exact(ds, *input->channel);
    if (index && ds.channels[*index].time) return &ds.channels[*index].time;
  }
  return nullptr;
}

// A camera recording opened on its own is a session whose time base is only its two ends,
// its channels keeping their own times: read on it, every mode would give two samples. The
// modes then run on the IMU's own times, over the inputs alone, and their channels keep
// those times.
std::optional<std::vector<Channel>> run_on_imu_times(const Dataset& ds, const FusionConfig& c,
                                                     const SharedTime& times) {
  Dataset inputs;
  inputs.time = *times;
  for (const InputRef* input : {&c.ax, &c.ay, &c.az, &c.wx, &c.wy, &c.wz, &c.gps_lat, &c.gps_lon,
                                &c.gps_alt, &c.gps_speed, &c.gps_course}) {
    if (!input->channel || find_channel_exact(inputs, *input->channel)) continue;
    if (const auto index = find_channel_exact(ds, *input->channel)) {
      inputs.channels.push_back(ds.channels[*index]);
    }
  }
  if (const auto valid = find_channel_exact(ds, "gps_valid")) {
    inputs.channels.push_back(ds.channels[*valid]);
  }
  std::optional<std::vector<Channel>> out = run_fusion_mode(inputs, c);
  if (out) {
    for (Channel& ch : *out) ch.time = times;
  }
  return out;
}

}  // namespace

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
  const Dataset& ds = *loaded.session;
  const SharedTime* imu_times = ds.time.size() <= 2 ? imu_own_times(ds, settings) : nullptr;
  std::optional<std::vector<Channel>> channels = imu_times && (*imu_times)->size() > ds.time.size()
                                                     ? run_on_imu_times(ds, settings, *imu_times)
                                                     : run_fusion_mode(ds, settings);
  if (!channels) return;
  loaded.channel_changes.add(InstallFusedChannels{std::move(*channels)});
}

}  // namespace vexo
