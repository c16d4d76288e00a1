// The machine an executable was built for, from ELF headers written as small byte files; the
// detection of a translated run from uname's machine; the report built from both.

#include "video_decode/architecture_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// An ELF header of the given class (1: 32-bit, 2: 64-bit) and byte order (1: little, 2: big)
// with `machine` at offset 18, cut or padded to `length` bytes.
std::vector<std::uint8_t> elf_header(std::uint8_t elf_class, std::uint8_t order,
                                     std::uint16_t machine, std::size_t length) {
  // At least 20 bytes are allocated so that the writes up to offset 19 stay in bounds; the resize
  // at the end then cuts the header to the length asked for, such as 19.
  std::vector<std::uint8_t> h(std::max<std::size_t>(length, 20), 0);
  h[0] = 0x7F, h[1] = 'E', h[2] = 'L', h[3] = 'F', h[4] = elf_class, h[5] = order, h[6] = 1;
  h[16] = 2;  // an executable
  // The low byte goes first for little-endian and second otherwise. Machine 183 (0x00B7) becomes
  // B7 00 at offsets 18 and 19 with order 1, and 00 B7 with order 2.
  h[order == 1 ? 18 : 19] = static_cast<std::uint8_t>(machine & 0xFF);
  h[order == 1 ? 19 : 18] = static_cast<std::uint8_t>(machine >> 8);
  h.resize(length);
  return h;
}

struct ElfCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::optional<std::uint16_t> machine;
};

TEST(ReadExecutableMachine, HeadersAsByteFiles) {
  // A minimal Windows x64 image: "MZ", the offset 0x80 of the PE header stored at 0x3C, then "PE"
  // and the machine 0x8664 in little-endian order. It names a machine, yet must give none because
  // it is not ELF.
  std::vector<std::uint8_t> pe(1024, 0);
  pe[0] = 'M', pe[1] = 'Z', pe[0x3C] = 0x80, pe[0x80] = 'P', pe[0x81] = 'E', pe[0x84] = 0x64,
  pe[0x85] = 0x86;
  // The lengths sit on the boundary: a 64-bit ELF header is 64 bytes and a 32-bit one 52. At 63
  // and 51 bytes the machine field is still intact, but a header that is not whole must be
  // refused.
  const ElfCase cases[] = {
      {"x86-64", elf_header(2, 1, 62, 64), 62},
      {"ARM64", elf_header(2, 1, 183, 64), 183},
      {"32-bit x86", elf_header(1, 1, 3, 52), 3},
      {"big-endian PowerPC", elf_header(2, 2, 21, 64), 21},
      {"a whole file beyond the header", elf_header(2, 1, 62, 4096), 62},
      {"a 64-bit header cut short", elf_header(2, 1, 62, 63), std::nullopt},
      {"a 32-bit header cut short", elf_header(1, 1, 3, 51), std::nullopt},
      {"cut before the machine", elf_header(2, 1, 62, 19), std::nullopt},
      {"an unknown class", elf_header(3, 1, 62, 64), std::nullopt},
      {"an unknown byte order", elf_header(2, 0, 62, 64), std::nullopt},
      {"a Windows executable", pe, std::nullopt},
      {"empty", {}, std::nullopt},
      {"a script", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}, std::nullopt},
  };
  TempDir dir("elf_headers");
  for (const ElfCase& c : cases) {
    const fs::path p = dir / "file";
    {
      // Every case reuses one path, so truncation keeps a longer earlier case from leaving its
      // tail behind. The inner scope closes the stream, which flushes the bytes before they are
      // read back.
      std::ofstream out(p, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.bytes.data()),
                static_cast<std::streamsize>(c.bytes.size()));
    }
    EXPECT_EQ(read_executable_machine(p), c.machine) << c.name;
  }
  // A path that can't be opened and a directory both give no value, just as a foreign file does.
  EXPECT_EQ(read_executable_machine(dir / "missing"), std::nullopt);
  EXPECT_EQ(read_executable_machine(dir.path()), std::nullopt);
}

TEST(ReadExecutableMachine, ThisTestIsBuiltForTheProgramsArchitecture) {
  // On Linux this link leads to the running executable, so the label read from a real header is
  // checked against the architecture the code reports for itself.
  const auto machine = read_executable_machine("/proc/self/exe");
  ASSERT_TRUE(machine);
  EXPECT_EQ(machine_label(*machine), app_architecture());
}

TEST(MachineLabel, KnownMachines) {
  EXPECT_EQ(machine_label(62), "x64");
  EXPECT_EQ(machine_label(3), "x86");
  EXPECT_EQ(machine_label(183), "ARM64");
  EXPECT_EQ(machine_label(40), "?");  // 32-bit ARM
  EXPECT_EQ(machine_label(0), "?");
}

// A value comes back only when uname's machine differs from the build, with names for the same
// architecture treated as equal: "x86_64" matches "x64", and "i686" matches "x86". The result has
// its own spelling, "AMD64" rather than "x64", and a name such as "riscv64" comes back in
// capitals. An empty name gives no value.
TEST(TranslatedHostArchitecture, OnlyAnotherArchitectureCounts) {
  const struct {
    const char* machine;
    const char* built_for;
    std::optional<std::string> expected;
  } cases[] = {
      {"x86_64", "x64", std::nullopt}, {"aarch64", "x64", "ARM64"},
      {"arm64", "x64", "ARM64"},       {"aarch64", "ARM64", std::nullopt},
      {"x86_64", "x86", "AMD64"},  // a 32-bit build on a 64-bit system
      {"i686", "x86", std::nullopt},   {"i386", "x64", "X86"},
      {"riscv64", "x64", "RISCV64"},   {"", "x64", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(translated_host_architecture(c.machine, c.built_for), c.expected)
        << c.machine << " for " << c.built_for;
  }
}

TEST(HostCpuArchitecture, NativeTestRunIsNotTranslated) {
  // The tests run natively on the machine they were built on.
  EXPECT_EQ(host_cpu_architecture(), std::nullopt);
}

TEST(ArchitectureReport, FfmpegLabelOnlyWhenItsHeaderReads) {
  TempDir dir("arch_report");
  {
    const auto h = elf_header(2, 1, 183, 64);
    std::ofstream(dir / "ffmpeg", std::ios::binary)
        .write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
  }
  std::ofstream(dir / "script") << "#!/bin/sh\n";

  // The host label is handed in and comes back unchanged, while the ffmpeg label is read from the
  // file and the app's comes from this build, so the three can differ.
  const ArchitectureReport arm = architecture_report_for(dir / "ffmpeg", "ARM64");
  EXPECT_EQ(arm.emulated_host, "ARM64");
  EXPECT_EQ(arm.ffmpeg_path, dir / "ffmpeg");
  EXPECT_EQ(arm.app_arch, app_architecture());
  EXPECT_EQ(arm.ffmpeg_arch, "ARM64");

  // A file that is not ELF keeps its path in the report and loses only the architecture.
  const ArchitectureReport script = architecture_report_for(dir / "script", std::nullopt);
  EXPECT_EQ(script.ffmpeg_path, dir / "script");
  EXPECT_EQ(script.ffmpeg_arch, std::nullopt);

  const ArchitectureReport none = architecture_report_for(std::nullopt, std::nullopt);
  EXPECT_EQ(none.ffmpeg_path, std::nullopt);
  EXPECT_EQ(none.ffmpeg_arch, std::nullopt);
  EXPECT_EQ(none.emulated_host, std::nullopt);
}

TEST(ArchitectureReport, ThisRunsFfmpeg) {
  const ArchitectureReport r = video_architecture_report();
  EXPECT_EQ(r.emulated_host, std::nullopt);
  // The host check above holds with or without ffmpeg, so the skip comes after it and covers only
  // the label.
  if (!r.ffmpeg_path) GTEST_SKIP() << "no ffmpeg on this machine";
  // Debian's ffmpeg is built for the machine, as the tests are.
  EXPECT_EQ(r.ffmpeg_arch, std::string(app_architecture()));
}

}  // namespace
}  // namespace vexo
