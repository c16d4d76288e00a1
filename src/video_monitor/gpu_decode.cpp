/*
 * Locates nvidia-smi, runs it once per reading and adds up the figures it prints. The path is
 * passed in, so one search can serve many readings. An absent result stays distinct from 0, which
 * means the decoders were read and are idle.
 */
#include "video_monitor/gpu_decode.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "base/platform.h"
#include "video_decode/ffmpeg_discovery.h"
#include "video_monitor/tool_run.h"

namespace vexo {

namespace fs = std::filesystem;

std::optional<fs::path> find_nvidia_smi() {
  for (const fs::path& p : tool_candidates("nvidia-smi", platform::env("PATH"))) {
    if (is_executable_file(p)) return p;
  }
  return std::nullopt;
}

std::vector<std::string> nvidia_smi_decoder_args() {
  // Without header and units each line is a bare number; the parser would reject "35 %".
  return {"--query-gpu=utilization.decoder", "--format=csv,noheader,nounits"};
}

std::optional<double> parse_decoder_utilisation(std::string_view output) {
  std::optional<double> sum;
  while (!output.empty()) {
    const std::size_t eol = std::min(output.find('\n'), output.size());
    std::string_view line = output.substr(0, eol);
    output.remove_prefix(std::min(eol + 1, output.size()));
    const std::size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) continue;
    line = line.substr(b, line.find_last_not_of(" \t\r") - b + 1);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    // The whole line must be a number: "12", "[N/A]" and "30" on three lines give 42. The first
    // number turns the absent sum into a present one.
    if (ec == std::errc{} && ptr == line.data() + line.size()) sum = sum.value_or(0) + value;
  }
  return sum;
}

std::optional<double> gpu_decode_utilisation(const std::optional<fs::path>& nvidia_smi,
                                             const std::stop_token& stop) {
  if (!nvidia_smi) return std::nullopt;
  const std::optional<ToolOutput> run = run_tool(*nvidia_smi, nvidia_smi_decoder_args(), stop);
  if (!run || run->status != 0) return std::nullopt;
  return parse_decoder_utilisation(run->out);
}

}  // namespace vexo
