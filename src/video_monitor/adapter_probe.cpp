/*
 * Runs ffmpeg on each render node in number order and builds one adapter for each node that opens.
 * The log on ffmpeg's error stream gives the preferred name, while the node's device folder under
 * `class_dir` gives the fallback name and the vendor id. The parsers work on text alone, so they
 * need neither ffmpeg nor a graphics card.
 */
#include "video_monitor/adapter_probe.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "video_monitor/tool_run.h"

namespace vexo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view trimmed(std::string_view s) {
  const std::size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

std::optional<std::string> file_text(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> kernel_driver(const fs::path& device) {
  std::error_code ec;
  // The `driver` entry is a link whose target's last component is the driver's name; a device
  // without one gives an error code, not an exception.
  const fs::path target = fs::read_symlink(device / "driver", ec);
  if (ec || target.filename().empty()) return std::nullopt;
  return target.filename().string();
}

}  // namespace

std::optional<std::string> vaapi_driver_name(std::string_view ffmpeg_log) {
  constexpr std::string_view kKey = "VAAPI driver: ";
  while (!ffmpeg_log.empty()) {
    const std::size_t eol = std::min(ffmpeg_log.find('\n'), ffmpeg_log.size());
    const std::string_view line = ffmpeg_log.substr(0, eol);
    // The last line may lack a newline, so the step is clamped: removing more than the view holds
    // is undefined.
    ffmpeg_log.remove_prefix(std::min(eol + 1, ffmpeg_log.size()));
    const std::size_t at = line.find(kKey);
    if (at == std::string_view::npos) continue;
    std::string_view name = trimmed(line.substr(at + kKey.size()));
    // Trimmed again, as blanks may stand before the full stop. A name left empty lets the search
    // go on to later lines.
    if (name.ends_with('.')) name = trimmed(name.substr(0, name.size() - 1));
    if (!name.empty()) return std::string(name);
  }
  return std::nullopt;
}

std::optional<std::uint16_t> parse_pci_vendor(std::string_view text) {
  text = trimmed(text);
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // `from_chars` stops at the first character that is no hex digit, so the end is checked too:
  // "10de" gives 4318, "10de x" gives nothing.
  if (ec != std::errc{} || ptr != text.data() + text.size() || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::vector<std::string> vaapi_probe_args(const fs::path& node) {
  // The driver's line is looked for in the log, which is why the level is `verbose`; `-nostdin`
  // keeps ffmpeg off the terminal.
  return {"-nostdin",
          "-v",
          "verbose",
          "-init_hw_device",
          "vaapi=d:" + node.string(),
          "-f",
          "lavfi",
          "-i",
          "nullsrc",
          "-frames:v",
          "0",
          "-f",
          "null",
          "-"};
}

std::vector<GpuAdapter> probe_adapters(const fs::path& ffmpeg, const DrmSource& drm,
                                       const std::stop_token& stop) {
  std::vector<GpuAdapter> adapters;
  for (int n = 0; n < kRenderNodeCount; ++n) {
    const std::string node_name = "renderD" + std::to_string(kFirstRenderNode + n);
    const fs::path node = drm.dev_dir / node_name;
    std::error_code ec;
    if (!fs::exists(node, ec)) break;
    const std::optional<ToolOutput> run = run_tool(ffmpeg, vaapi_probe_args(node), stop);
    // An absent run covers both an ffmpeg that did not start and a stop request.
    if (!run || run->status != 0) break;
    const fs::path device = drm.class_dir / node_name / "device";
    GpuAdapter adapter;
    if (auto name = vaapi_driver_name(run->err)) {
      adapter.name = std::move(*name);
    } else if (auto driver = kernel_driver(device)) {
      adapter.name = std::move(*driver);
    } else {
      adapter.name = node_name;
    }
    if (const auto vendor = file_text(device / "vendor")) {
      adapter.vendor_id = parse_pci_vendor(*vendor).value_or(0);
    }
    adapters.push_back(std::move(adapter));
  }
  return adapters;
}

}  // namespace vexo
