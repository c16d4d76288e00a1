#include "session/channel_panel/channel_settings_apply.h"

#include <utility>

namespace vexo {

void apply_channel_settings(Dataset& ds, const ApplyChannelSettings& settings) {
  if (!settings.overlay) {
    std::erase_if(ds.channels, [](const Channel& ch) { return ch.formula.has_value(); });
    for (Channel& ch : ds.channels) {
      ch.cal.reset();
      ch.filter = FilterNone{};
    }
  }
  const std::size_t session_channels = ds.channels.size();
  for (const VirtualChannelConfig& v : settings.virtual_channels) {
    if (const auto index = find_channel_exact(ds, v.channel)) {
      // A recorded channel of that name keeps its data; a formula channel of the session
      // takes the layout's formula; a name listed twice keeps its first entry.
      Channel& existing = ds.channels[*index];
      if (settings.overlay && existing.formula && *index < session_channels) {
        existing.formula = v.formula;
      }
      continue;
    }
    Channel ch;
    ch.name = v.channel;
    ch.formula = v.formula;
    ds.channels.push_back(std::move(ch));
  }
  for (const ChannelCalConfig& c : settings.calibrations) {
    if (const auto index = find_channel_exact(ds, c.channel)) {
      ds.channels[*index].cal = ChannelCal{c.scale, c.offset, c.unit};
    }
  }
  for (const ChannelFilterConfig& f : settings.filters) {
    if (const auto index = find_channel_exact(ds, f.channel)) ds.channels[*index].filter = f.filter;
  }
}

}  // namespace vexo
