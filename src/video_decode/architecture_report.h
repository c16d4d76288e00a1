#pragma once
// Which processor architecture an executable was built for, whether this program runs
// translated on a machine of another architecture, and the report of both that the About
// window and the playback-engine panel show.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// The label of the architecture this program was built for ("x64", "ARM64", "x86").
std::string_view app_architecture();

// The machine field of an ELF executable's header. Absent when the file cannot be read or
// is too short or is not ELF. Reads the header only (64 bytes at most).
std::optional<std::uint16_t> read_executable_machine(const std::filesystem::path& path);

// "x64", "x86", "ARM64", or "?" for any other machine.
std::string_view machine_label(std::uint16_t machine);

// The upper-case name of the machine's architecture ("ARM64", "AMD64", "X86", else the
// system's name upper-cased) when `system_machine` (uname's machine field) names another
// architecture than `built_for` (a label of app_architecture); else absent.
std::optional<std::string> translated_host_architecture(std::string_view system_machine,
                                                        std::string_view built_for);

// translated_host_architecture of this machine and this build: present only when the
// program runs translated (an x64 build on an ARM64 machine reports "ARM64").
std::optional<std::string> host_cpu_architecture();

struct ArchitectureReport {
  std::optional<std::string> emulated_host;
  std::optional<std::filesystem::path> ffmpeg_path;
  std::string app_arch;
  std::optional<std::string> ffmpeg_arch;  // absent when ffmpeg is missing or unreadable
};

// The report for a given ffmpeg and host, and for this run's.
ArchitectureReport architecture_report_for(const std::optional<std::filesystem::path>& ffmpeg,
                                           std::optional<std::string> emulated_host);
ArchitectureReport video_architecture_report();

}  // namespace vexo
