/*
 * Imports WinTAX recordings and checks the channels, time axes, notes and error texts that result.
 * import_wintax_run is the one entry point for a lone .ztx archive, a zipped run and a run folder;
 * the channel-name and lap-field parsers are also called directly on input built in the test.
 * Importer texts follow the current language, so tests that compare English text hold a ScopedLang
 * before importing, while the French one sets nothing and relies on French being in force. The
 * same run stored in three containers goes through one shared helper, which holds them all to the
 * same dataset.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/wintax_archive.h"
#include "data/wintax_run.h"
#include "logger_fixtures.h"
#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

using testing::fixture_bytes;
using testing::logger_fixture;

TEST(WintaxArchive, LoneArchive) {
  auto ds = import_wintax_run(logger_fixture("run.ztx"));
  ASSERT_TRUE(ds.ok()) << ds.error();
  ASSERT_EQ(ds->channels.size(), 2u);  // the 0-byte .sar is skipped
  const Channel& speed = ds->channels[0];
  EXPECT_EQ(speed.name, "Speed");  // trimmed before the sample file is looked up
  // 2,000 samples over 401 frames at 20 fps: 99.75 Hz rounds to 100, all kept.
  ASSERT_EQ(speed.values.size(), 2000u);
  EXPECT_DOUBLE_EQ(speed.values[1999], 1999.0);
  // Time is the sample index over the rounded rate: 1999 / 100 = 19.99 s.
  EXPECT_NEAR(speed.time->back(), 19.99, 1e-9);
  EXPECT_EQ(ds->channels[1].values.size(), 1500u);  // 74.81 Hz is taken as 75
  EXPECT_NEAR((*ds->channels[1].time)[1], 1.0 / 75, 1e-12);
  // With the rounded rates both channels span the same 20 s: 2000 / 100 and 1500 / 75.
  EXPECT_EQ(ds->time, (std::vector<double>{0.0, 20.0}));
  EXPECT_FALSE(ds->epoch_hint_utc || ds->epoch_utc);
  EXPECT_TRUE(ds->notes.empty());
}

// 8 samples over 20.05 s: 0.399 Hz.
TEST(WintaxArchive, Errors) {
  ScopedLang en(Lang::En);
  EXPECT_EQ(import_wintax_run(logger_fixture("slow.ztx")).error(),
            "Channel “Slow”: deduced rate 0.3990 Hz — below 1 Hz, unsupported.");
  EXPECT_EQ(import_wintax_run(logger_fixture("odd_rate.ztx")).error(),
            "Channel “Odd”: deduced rate 10.6234 Hz is not an integer — the segment duration is probably wrong.");
  EXPECT_EQ(import_wintax_run(logger_fixture("no_index.ztx")).error(), "index.seu missing from cableData.ztx.");
  EXPECT_EQ(import_wintax_run(logger_fixture("bad_table.ztx")).error(),
            "dltable.t04: declared size 43 ≠ actual size 44 — unrecognised file.");
  // rfind with position 0 is a starts-with test; the rest of the message is left out because it is
  // not fixed text.
  EXPECT_EQ(import_wintax_run(logger_fixture("absent.ztx")).error().rfind("Cannot open file: ", 0), 0u);
}

// The 48-byte section holds two 24-byte records whose name fills at most the first 16 bytes, so
// the 17-letter name loses its Q. Padding zeros and outer blanks go, and the invalid byte 0xFF
// becomes U+FFFD.
TEST(WintaxArchive, ChannelNames) {
  std::vector<std::uint8_t> section(48, 0);
  const std::string a = "  Rpm \xff", b = "ABCDEFGHIJKLMNOPQ";
  std::copy(a.begin(), a.end(), section.begin());
  std::copy(b.begin(), b.end(), section.begin() + 24);
  EXPECT_EQ(wintax_channel_names(section), (std::vector<std::string>{"Rpm \uFFFD", "ABCDEFGHIJKLMNOP"}));
}

// Returns void because the ASSERT macros need it; a failed one leaves this helper only, and the
// calling test goes on to its next container.
void expect_three_segment_run(const Result<Dataset>& ds) {
  ASSERT_TRUE(ds.ok()) << ds.error();
  ASSERT_EQ(ds->channels.size(), 2u);
  const Channel& speed = ds->channels[0];
  EXPECT_EQ(speed.name, "Speed");
  // Segments 1 and 3 (Abs order), the missing 2 leaves a 60 s gap.
  ASSERT_EQ(speed.values.size(), 1200u);
  EXPECT_DOUBLE_EQ(speed.values[0], 1000.0);
  // Each segment brings 600 samples at 10 Hz, so index 599 is at 59.9 s and index 600 opens the
  // segment that starts at 120 s.
  EXPECT_NEAR((*speed.time)[599], 59.9, 1e-9);
  EXPECT_DOUBLE_EQ((*speed.time)[600], 120.0);
  EXPECT_DOUBLE_EQ(speed.values[600], 3000.0);
  EXPECT_EQ(ds->channels[1].values.size(), 120u);  // Gear at 1 Hz
  EXPECT_EQ(ds->time, (std::vector<double>{0.0, 180.0}));
  EXPECT_EQ(ds->epoch_hint_utc, 1700000000.5);
  // The gap is reported as a note and the import still succeeds; the share is 60 s of 180 s,
  // 33.3%.
  ASSERT_EQ(ds->notes.size(), 1u);
  EXPECT_EQ(ds->notes[0],
            "Segment missing from the archive: Lap_002 (segment 3, Abs 2, « Pit ») — 60.000 s and 10.0 MB "
            "missing, i.e. 33.3% of the run.");
}

TEST(WintaxRun, ZipFolderAndInfoZip) {
  ScopedLang en(Lang::En);
  expect_three_segment_run(import_wintax_run(logger_fixture("run_python.zip")));
  expect_three_segment_run(import_wintax_run(logger_fixture("run_folder")));
  expect_three_segment_run(import_wintax_run(logger_fixture("run_infozip.zip")));
}

// The language also decides the number format and unit: 60,000 s and 10,0 Mo here against 60.000 s
// and 10.0 MB in English.
TEST(WintaxRun, FrenchWarning) {
  auto ds = import_wintax_run(logger_fixture("run_python.zip"));
  ASSERT_TRUE(ds.ok());
  EXPECT_EQ(ds->notes[0],
            "Segment absent de l'archive : Lap_002 (segment 3, Abs 2, « Pit ») — 60,000 s et 10,0 Mo manquants, "
            "soit 33,3 % du run.");
}

// A header naming a folder outside the run is refused before anything is read there.
TEST(WintaxRun, RefusesPathsLeavingTheRun) {
  ScopedLang en(Lang::En);
  EXPECT_EQ(import_wintax_run(logger_fixture("escape_dotdot.zip")).error(),
            "RunLapHeader.xml: segment path “../../etc” lies outside the run folder.");
  EXPECT_EQ(import_wintax_run(logger_fixture("escape_abs.zip")).error(),
            "RunLapHeader.xml: segment path “/etc/x” lies outside the run folder.");
  EXPECT_EQ(import_wintax_run(logger_fixture("not_a_run.zip")).error(),
            "No RunLapHeader.xml found: this is not a WinTAX run.");
}

TEST(WintaxRun, LapFields) {
  const LapFields f = lap_block_fields(
      "<Name>CronoTime</Name> <Data unit=\"s\">90.5</Data>"
      "<Name>LapMarker</Name><Data/>"
      "<Name>CronoTime</Name><Data>1</Data>"
      "<Name>Comma</Name><Data> 12,5 </Data>"
      "<Name>Bare</Name>text<Name>Lap</Name><Data>+4</Data>");
  EXPECT_EQ(lap_field_number(f, "CronoTime"), 90.5);  // the first value counts
  EXPECT_EQ(f.at("LapMarker"), "");
  // A decimal comma is not accepted as a number, though the field itself may be present; a leading
  // plus sign, as in Lap, is.
  EXPECT_FALSE(lap_field_number(f, "Comma"));
  EXPECT_FALSE(f.contains("Bare"));
  EXPECT_EQ(lap_field_number(f, "Lap"), 4.0);
  EXPECT_FALSE(lap_field_number(f, "Missing"));
}

// The headers go from empty to complete, and each gets past the check that stopped the one before
// it. The last one is valid, but its Lap_1 folder was never created, so the import fails for want
// of channels.
TEST(WintaxRun, HeaderErrors) {
  ScopedLang en(Lang::En);
  // Headers go through a run folder made on the spot.
  const TempDir dir("vexo_wintax_header");
  // Overwrites the same header file each time, so the order of the calls leaves nothing behind.
  // The write is checked with EXPECT because ASSERT cannot be used in a lambda that returns a
  // value.
  const auto read_header = [&](const std::string& text) {
    EXPECT_TRUE(write_file_atomic(dir / "RunLapHeader.xml", text).ok());
    auto ds = import_wintax_run(dir);
    return ds.ok() ? std::string("ok") : ds.error();
  };
  EXPECT_EQ(read_header(""), "RunLapHeader.xml: no segment declared.");
  EXPECT_EQ(read_header("<Lap><Path>cableData.ztx</Path></Lap>"), "RunLapHeader.xml: <Lap> block without <Path>.");
  EXPECT_EQ(read_header("<Lap><Path>Lap_1\\cableData.ztx</Path><Name>CronoTime</Name><Data>0</Data></Lap>"),
            "RunLapHeader.xml: segment “Lap_1” has no usable CronoTime.");
  EXPECT_EQ(read_header("<Lap><Path>Lap_1\\cableData.ztx</Path><Name>CronoTime</Name><Data>5</Data></Lap>"),
            "RunLapHeader.xml: segment “Lap_1” has no frame counter (AbsFreeCount*).");
  EXPECT_EQ(read_header("<Lap><Path>Lap_1\\cableData.ztx</Path><Name>CronoTime</Name><Data>5</Data>"
                        "<Name>AbsFreeCountStart</Name><Data>0</Data><Name>AbsFreeCountEnd</Name><Data>99</Data></Lap>"),
            "No usable channel in this WinTAX run.");
  // The folder has to go before the last import, which checks the error for a path that does not
  // exist.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(import_wintax_run(dir).error().rfind("Cannot open file: ", 0), 0u);
}

}  // namespace
}  // namespace vexo
