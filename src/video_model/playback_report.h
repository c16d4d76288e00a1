#pragma once
// The playback-engine panel's report of everything that decides playback fluidity, in
// French whatever the interface language.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "video_decode/architecture_report.h"
#include "video_decode/process_usage.h"
#include "video_model/transport_rules.h"
#include "video_model/video_window.h"
#include "video_monitor/monitor_state.h"

namespace vexo {

struct ReportInputs {
  std::optional<GpuAdapter> adapter;  // behind the player's backend label
  std::optional<EmulationNote> note;
  VideoMonitorState monitor;
  VideoInstant now;
};

std::string playback_report(const VideoWindow& window, const ReportInputs& inputs);

// What the report reads of the machine: the architectures, and the memory held by ffmpeg's
// processes and by this program's. Listing the processes takes a while: only on demand.
struct ReportMachine {
  ArchitectureReport architecture;
  ProcessUsage ffmpeg;
  ProcessUsage program;
};
ReportMachine report_machine();

// The report over given machine figures; `playback_report` passes this machine's.
std::string playback_report_for(const VideoWindow& window, const ReportInputs& inputs,
                                const ReportMachine& machine);

std::vector<std::string> adapter_list_texts(const std::vector<GpuAdapter>& adapters);
std::vector<std::string> view_list_texts(const std::vector<VideoView>& views);

// The panel's line on compared laps: places and how many read the light proxy.
std::size_t places_on_proxy(const VideoWindow& window);

}  // namespace vexo
