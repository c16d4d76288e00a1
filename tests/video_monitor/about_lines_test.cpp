// The About window's architecture lines for each kind of report, in both languages: which
// values are flagged and when the paragraph on translated binaries is due.
#include "video_monitor/about_lines.h"

#include <gtest/gtest.h>

#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// The program's own architecture is fixed at x64. The path and the architecture of ffmpeg are set
// apart, so a row can describe an ffmpeg that was found but whose architecture could not be read.
ArchitectureReport report(std::optional<std::string> host, bool ffmpeg_found,
                          std::optional<std::string> ffmpeg_arch) {
  ArchitectureReport r;
  r.emulated_host = std::move(host);
  if (ffmpeg_found) r.ffmpeg_path = "/usr/bin/ffmpeg";
  r.app_arch = "x64";
  r.ffmpeg_arch = std::move(ffmpeg_arch);
  return r;
}

TEST(AboutLines, ValuesFlagsAndParagraph) {
  struct Case {
    const char* name;
    ArchitectureReport report;
    Lang lang;
    std::string app;
    bool app_flagged;
    std::string ffmpeg;
    bool ffmpeg_flagged;
    bool paragraph;
  };
  // With no emulated host the machine counts as x64, so an ARM64 ffmpeg is the emulated one; on an
  // ARM64 host the x64 ffmpeg is. The paragraph follows emulation and not the flags: a missing
  // ffmpeg is flagged but brings no paragraph by itself, and an unknown architecture brings
  // neither.
  const Case cases[] = {
      {"native", report(std::nullopt, true, "x64"), Lang::Fr, "x64", false, "x64 — natif", false,
       false},
      {"native, English", report(std::nullopt, true, "x64"), Lang::En, "x64", false, "x64 — native",
       false, false},
      {"ffmpeg missing", report(std::nullopt, false, std::nullopt), Lang::Fr, "x64", false,
       "introuvable — pas de vidéo", true, false},
      {"ffmpeg missing, English", report(std::nullopt, false, std::nullopt), Lang::En, "x64", false,
       "not found — no video", true, false},
      {"ffmpeg unreadable", report(std::nullopt, true, std::nullopt), Lang::Fr, "x64", false,
       "architecture inconnue", false, false},
      {"ffmpeg of another architecture", report(std::nullopt, true, "ARM64"), Lang::Fr, "x64",
       false, "ARM64 — émulé", true, true},
      {"program emulated", report("ARM64", true, "x64"), Lang::Fr,
       "x64 — émulée sur une machine ARM64", true, "x64 — émulé", true, true},
      {"program emulated, English", report("ARM64", true, "x64"), Lang::En,
       "x64 — emulated on a ARM64 machine", true, "x64 — emulated", true, true},
      {"program emulated, no ffmpeg", report("ARM64", false, std::nullopt), Lang::Fr,
       "x64 — émulée sur une machine ARM64", true, "introuvable — pas de vidéo", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The values are worded in the language current at the call, so it is set before the
    // diagnostics are built. The labels carry both languages and are the same in each row.
    ScopedLang lang(c.lang);
    const AboutDiagnostics d = about_diagnostics_for(c.report);
    // Stops the test before the indexing below could run past the end of a shorter list.
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_STREQ(d.lines[0].label_fr, "Application :");
    EXPECT_STREQ(d.lines[0].label_en, "Application:");
    EXPECT_EQ(d.lines[0].value, c.app);
    EXPECT_EQ(d.lines[0].flagged, c.app_flagged);
    EXPECT_STREQ(d.lines[1].label_fr, "ffmpeg :");
    EXPECT_STREQ(d.lines[1].label_en, "ffmpeg:");
    EXPECT_EQ(d.lines[1].value, c.ffmpeg);
    EXPECT_EQ(d.lines[1].flagged, c.ffmpeg_flagged);
    EXPECT_EQ(d.translation_warning, c.paragraph);
  }
}

}  // namespace
}  // namespace vexo
