// The decoding-load monitor's readers of what its probes answer, on arbitrary text: ffmpeg's
// log for the VA-API driver, sysfs's vendor id, nvidia-smi's decoder lines, and a process's
// /proc `stat` file in a tree of one process.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scratch_dir.h"
#include "video_monitor/adapter_probe.h"
#include "video_monitor/gpu_decode.h"
#include "video_monitor/process_load.h"

namespace {

// A tree with one process named "fuzzed", its `stat` written by each run.
const std::filesystem::path& proc_tree() {
  static const std::filesystem::path root = [] {
    const std::filesystem::path r = vexo::fuzz::scratch_dir() / "proc";
    std::filesystem::create_directories(r / "42");
    const std::uint8_t comm[] = {'f', 'u', 'z', 'z', 'e', 'd', '\n'};
    vexo::fuzz::write_bytes(r / "42" / "comm", comm, sizeof comm);
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto name = vexo::vaapi_driver_name(text); name && name->empty()) std::abort();
  (void)vexo::parse_pci_vendor(text);
  (void)vexo::parse_decoder_utilisation(text);

  vexo::fuzz::write_bytes(proc_tree() / "42" / "stat", data, size);
  const std::string_view names[] = {"fuzzed"};
  const auto seconds = vexo::processor_seconds(vexo::ProcSource{proc_tree(), 100}, names);
  if (seconds.size() != 1 || (seconds[0] && !(*seconds[0] >= 0))) std::abort();
  return 0;
}
