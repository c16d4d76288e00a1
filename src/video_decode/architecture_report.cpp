/*
 * Reports which architecture the app was built for, which one the ffmpeg executable has, and
 * whether the system's machine differs from the build. The app's label is fixed at compile time,
 * ffmpeg's is read from its ELF header, and the host's comes from uname. architecture_report_for
 * takes its findings as arguments, while video_architecture_report gathers them from the running
 * system. A finding that cannot be made is left out and does not stop the report.
 */
#include "video_decode/architecture_report.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>

#include "video_decode/ffmpeg_discovery.h"

namespace vexo {

namespace {

// ELF machine numbers of the architectures the labels name.
constexpr std::uint16_t kElfX86 = 3;
constexpr std::uint16_t kElfX86_64 = 62;
constexpr std::uint16_t kElfAarch64 = 183;

// An architecture family as the labels name it, from uname's machine field.
std::string_view family_label(std::string_view machine) {
  if (machine == "x86_64" || machine == "amd64") return "x64";
  if (machine == "aarch64" || machine == "arm64" || machine.starts_with("armv8")) return "ARM64";
  // Accepts i386 to i686: four characters, an i, a digit from 3 to 6, then 86.
  if (machine == "x86" || (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86" &&
                           machine[1] >= '3' && machine[1] <= '6')) {
    return "x86";
  }
  return {};
}

}  // namespace

// Names the build's target and not the processor, which is what lets a translated process be
// noticed by comparison with uname.
std::string_view app_architecture() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "ARM64";
#elif defined(__i386__) || defined(_M_IX86)
  return "x86";
#else
  return "?";
#endif
}

std::optional<std::uint16_t> read_executable_machine(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::array<std::uint8_t, 64> h{};
  const ssize_t n = ::read(fd, h.data(), h.size());
  ::close(fd);
  // The machine number sits at offsets 18 and 19, so at least 20 bytes are needed. A failed read
  // gives -1 and is rejected here too.
  if (n < 20 || h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') return std::nullopt;
  // The class sets the header's length (52 or 64 bytes), the data byte its byte order.
  const std::uint8_t elf_class = h[4];
  const std::uint8_t order = h[5];
  if ((elf_class != 1 && elf_class != 2) || (order != 1 && order != 2)) return std::nullopt;
  if (n < (elf_class == 1 ? 52 : 64)) return std::nullopt;
  // The bytes are joined in the file's own order, not the host's: 3E 00 in a little-endian file
  // and 00 3E in a big-endian one both give 62.
  return order == 1 ? static_cast<std::uint16_t>(h[18] | h[19] << 8)
                    : static_cast<std::uint16_t>(h[18] << 8 | h[19]);
}

std::string_view machine_label(std::uint16_t machine) {
  switch (machine) {
    case kElfX86_64:
      return "x64";
    case kElfX86:
      return "x86";
    case kElfAarch64:
      return "ARM64";
    default:
      return "?";
  }
}

// Returns nothing when the system belongs to the family the app was built for. An unknown machine
// has an empty family, which matches no label, so its own name is returned in capitals: riscv64
// becomes RISCV64.
std::optional<std::string> translated_host_architecture(std::string_view system_machine,
                                                        std::string_view built_for) {
  if (system_machine.empty()) return std::nullopt;
  const std::string_view family = family_label(system_machine);
  if (family == built_for) return std::nullopt;
  if (family == "x64") return "AMD64";
  if (family == "ARM64") return "ARM64";
  if (family == "x86") return "X86";
  std::string upper(system_machine);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper;
}

std::optional<std::string> host_cpu_architecture() {
  struct utsname u {};
  // A failed uname gives the same answer as a matching host: no translation is reported.
  if (::uname(&u) != 0) return std::nullopt;
  return translated_host_architecture(u.machine, app_architecture());
}

ArchitectureReport architecture_report_for(const std::optional<std::filesystem::path>& ffmpeg,
                                           std::optional<std::string> emulated_host) {
  ArchitectureReport r;
  r.emulated_host = std::move(emulated_host);
  r.ffmpeg_path = ffmpeg;
  r.app_arch = std::string(app_architecture());
  if (ffmpeg) {
    // A file that cannot be opened or is not ELF, such as a script, leaves ffmpeg_arch at its
    // default while the path is still reported.
    if (const auto machine = read_executable_machine(*ffmpeg)) {
      r.ffmpeg_arch = std::string(machine_label(*machine));
    }
  }
  return r;
}

ArchitectureReport video_architecture_report() {
  return architecture_report_for(find_ffmpeg(), host_cpu_architecture());
}

}  // namespace vexo
