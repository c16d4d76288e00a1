/*
 * Checks the MoTeC .ld reader against fixture files, patched copies of them and a real sample.
 * Most tests load basic.ld into a byte vector, change a few bytes at known offsets and compare the
 * values, unit or exact error text that read_motec_ld gives back. The chain of channel records
 * starts at kFirst, and the patches rely on that layout, so regenerating the fixture with other
 * offsets breaks them. Later tests compare against rows decoded by a separate script, check that
 * channels share time storage, and hold read_motec_file to the same outcome as the in-memory
 * reader. Messages depend on the current language, hence the ScopedLang at the top of tests that
 * expect English.
 */
#include "data/motec_ld.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "data/logger_text.h"
#include "logger_fixtures.h"
#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

using testing::fixture_bytes;
using testing::logger_fixture;

constexpr std::size_t kFirst = 0x200;         // first record of the generated files
// Records in the fixture are 124 bytes apart, so this is 0x27c, the offset quoted in the broken
// back-pointer message below.
constexpr std::size_t kSecond = 0x200 + 124;  // its successor

// Overwrites in place in the host's byte order and never grows the vector, so off + 4 must not
// exceed its size. memcpy allows offsets that are not aligned.
void put_u32(std::vector<std::uint8_t>& b, std::size_t off, std::uint32_t v) {
  std::memcpy(&b[off], &v, 4);
}
void put_u16(std::vector<std::uint8_t>& b, std::size_t off, std::uint16_t v) {
  std::memcpy(&b[off], &v, 2);
}

TEST(MotecLd, ReadsScalesNamesAndClock) {
  ScopedLang en(Lang::En);
  const auto bytes = fixture_bytes(logger_fixture("basic.ld"));
  auto ds = read_motec_ld("basic.ld", bytes);
  ASSERT_TRUE(ds.ok()) << ds.error();
  ASSERT_EQ(ds->channels.size(), 5u);  // the empty record is skipped

  const Channel& speed = ds->channels[0];
  EXPECT_EQ(speed.name, "Speed");
  ASSERT_EQ(speed.values.size(), 3u);
  EXPECT_DOUBLE_EQ(speed.values[0], 123.4);  // decimals 1
  EXPECT_DOUBLE_EQ(speed.values[1], -5.0);
  // Both are dereferenced just below, so an absent one has to end the test here.
  ASSERT_TRUE(speed.time && speed.cal);
  // Three samples at 10 Hz: the first sits at 0 and the last at (3 − 1) / 10 = 0.2 s.
  EXPECT_EQ(*speed.time, (std::vector<double>{0.0, 0.1, 0.2}));
  // The values already carry the scaling, so the calibration is the identity and serves to hold
  // the unit.
  EXPECT_EQ(*speed.cal, (ChannelCal{1.0, 0.0, "km/h"}));

  EXPECT_EQ(ds->channels[1].name, "Speed (2)");
  EXPECT_EQ(ds->channels[1].values, (std::vector<double>{1.5, 2.5}));
  EXPECT_FALSE(ds->channels[1].cal);
  EXPECT_EQ(ds->channels[2].name, "Speed (3)");
  // (8 / 4 + 10) × 2 and (−4 / 4 + 10) × 2
  EXPECT_EQ(ds->channels[2].values, (std::vector<double>{24.0, 18.0}));
  EXPECT_EQ(ds->channels[3].name, "Brake pressure front left caliper");
  EXPECT_EQ(*ds->channels[3].time, std::vector<double>{0.0});
  EXPECT_EQ(ds->channels[4].name, "P\u00e9dale");

  EXPECT_EQ(ds->notes, (std::vector<std::string>{
                           "Header declares 7 channels, 6 read — the file may be damaged.",
                           "Two channels named “Speed”: the duplicate becomes “Speed (2)”.",
                           "Two channels named “Speed”: the duplicate becomes “Speed (3)”.",
                       }));
  // The dataset's own time is just a start and an end. The end lies past Speed's last sample at
  // 0.2 s, so a different channel sets it.
  EXPECT_EQ(ds->time, (std::vector<double>{0.0, 0.25}));
  // The header clock is reported as a hint; the firm epoch stays empty.
  EXPECT_FALSE(ds->epoch_utc);
  // 12/25/2024 fails day-first and reads month-first.
  EXPECT_EQ(ds->epoch_hint_utc, static_cast<double>(utc_seconds(2024, 12, 25, 14, 3, 7)));
  EXPECT_EQ(ds->source, "basic.ld");
}

// Sets no language, so it relies on French being the default and on other tests having restored
// it.
TEST(MotecLd, FrenchTexts) {
  const auto bytes = fixture_bytes(logger_fixture("basic.ld"));
  auto ds = read_motec_ld("basic.ld", bytes);
  ASSERT_TRUE(ds.ok());
  // Index 0 is the note on the channel count; the duplicate notes follow it.
  EXPECT_EQ(ds->notes[1], "Deux canaux nommés « Speed » : le doublon devient « Speed (2) ».");
  auto bad = bytes;
  // The 16-bit word at 22 of a record is its sample rate. Sample times are divided by it, so zero
  // is refused.
  put_u16(bad, kFirst + 22, 0);
  EXPECT_EQ(read_motec_ld("x", bad).error(), "Canal « Speed » : cadence nulle.");
}

TEST(MotecLd, RefusesBadHeaders) {
  ScopedLang en(Lang::En);
  const auto good = fixture_bytes(logger_fixture("basic.ld"));
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture; they work out sizes
    // from the vector they are given.
    void (*patch)(std::vector<std::uint8_t>&);
  };
  const Case cases[] = {
      {"15 bytes", [](std::vector<std::uint8_t>& b) { b.resize(15); }},
      {"marker", [](std::vector<std::uint8_t>& b) { put_u32(b, 0, 0x41); }},
      {"first record 103", [](std::vector<std::uint8_t>& b) { put_u32(b, 8, 103); }},
      {"first record 0", [](std::vector<std::uint8_t>& b) { put_u32(b, 8, 0); }},
      {"first record at data area",
       [](std::vector<std::uint8_t>& b) {
         // Both pointers get the same offset, still inside the file, so what is tested is a first
         // record that does not lie before the data area, not a pointer past the end.
         put_u32(b, 8, std::uint32_t(b.size() - 10));
         put_u32(b, 12, std::uint32_t(b.size() - 10));
       }},
      {"data area beyond the end",
       [](std::vector<std::uint8_t>& b) { put_u32(b, 12, std::uint32_t(b.size() + 1)); }},
  };
  for (const Case& c : cases) {
    // Each case patches a fresh copy, since a patch may shrink the vector or overwrite the header.
    auto b = good;
    c.patch(b);
    auto ds = read_motec_ld("x", b);
    ASSERT_FALSE(ds.ok()) << c.what;
    EXPECT_EQ(ds.error(), "Not a MoTeC .ld file (bad marker or pointers).") << c.what;
  }
}

TEST(MotecLd, RefusesBrokenChainsAndChannels) {
  ScopedLang en(Lang::En);
  const auto good = fixture_bytes(logger_fixture("basic.ld"));
  // Patches a copy and returns the error text, or "ok" when the file is accepted, so that an
  // unexpected success shows up as a plain string mismatch.
  const auto with = [&](auto patch) {
    auto b = good;
    patch(b);
    auto ds = read_motec_ld("x", b);
    return ds.ok() ? std::string("ok") : ds.error();
  };
  // The first word of a record points back to its predecessor; here the second record no longer
  // names 0x200.
  EXPECT_EQ(with([](auto& b) { put_u32(b, kSecond, 0x100); }),
            "Inconsistent channel chain at 0x27c (back-pointer 0x100, expected 0x200).");
  // A record whose next pointer is its own offset would be walked forever if the reader did not
  // insist on moving forward.
  EXPECT_EQ(with([](auto& b) { put_u32(b, kFirst + 4, kFirst); }),
            "Channel chain does not advance at 0x200 (next 0x200).");
  // The offset is inside the file, but the 50 bytes left there cannot hold a record, whose type
  // byte alone sits at 101.
  EXPECT_EQ(with([&](auto& b) { put_u32(b, kFirst + 4, std::uint32_t(b.size() - 50)); }),
            fmt::format("Channel record lies outside the file (offset 0x{:x}).", good.size() - 50));
  EXPECT_EQ(with([](auto& b) { b[kFirst + 101] = 3; }),
            "Channel “Speed”: unknown sample type (size 2, type 3).");
  // Type 1 is accepted with 2-byte samples, so it is the pairing with size 8 that fails.
  EXPECT_EQ(with([](auto& b) { put_u16(b, kFirst + 20, 8); }),
            "Channel “Speed”: unknown sample type (size 8, type 1).");
  // Samples are divided by this word, as in (8 / 4 + 10) × 2 above, so zero has to be refused
  // before decoding.
  EXPECT_EQ(with([](auto& b) { put_u16(b, kFirst + 28, 0); }),
            "Channel “Speed”: zero scale factor.");
  // The expected end depends on where the fixture put the samples: the pointer at 8 plus 100000
  // samples of 2 bytes, which is 200000 bytes.
  std::uint32_t data = 0;
  std::memcpy(&data, &good[kFirst + 8], 4);
  EXPECT_EQ(with([](auto& b) { put_u32(b, kFirst + 12, 100000); }),
            fmt::format("Channel “Speed”: data lies outside the file (expected end 0x{:x}).",
                        data + 200000ull));
  // Every record empty.
  EXPECT_EQ(with([](auto& b) {
              // Follows the next pointers at offset 4 until the 0 that ends the chain, clearing
              // each sample count at 12. The links stay intact, so the file fails for having no
              // samples and not for a broken chain.
              for (std::size_t off = kFirst; off != 0;) {
                put_u32(b, off + 12, 0);
                std::uint32_t next = 0;
                std::memcpy(&next, &b[off + 4], 4);
                off = next;
              }
            }),
            "No usable channel in this MoTeC file.");
}

TEST(MotecLd, EdgeFiles) {
  ScopedLang en(Lang::En);
  auto single = read_motec_ld("s", fixture_bytes(logger_fixture("single_samples.ld")));
  ASSERT_TRUE(single.ok()) << single.error();
  EXPECT_TRUE(single->notes.empty());  // declared count 0: nothing to compare
  // A lone sample at 0 s spans no time, so the end is set to 1e-6 to keep the two times distinct.
  EXPECT_EQ(single->time, (std::vector<double>{0.0, 1e-6}));
  EXPECT_EQ(single->epoch_hint_utc,
            static_cast<double>(utc_seconds(2024, 4, 3, 1, 2, 3)));  // 3 April

  auto nonul = read_motec_ld("n", fixture_bytes(logger_fixture("long_name_no_nul.ld")));
  ASSERT_TRUE(nonul.ok()) << nonul.error();
  // The name has 32 characters and no terminator, so reading stops at the field's width. The final
  // "r", which basic.ld's channel keeps, is lost.
  EXPECT_EQ(nonul->channels[0].name, "Brake pressure front left calipe");
  // A file that yields no header clock still loads; it just carries no hint.
  EXPECT_FALSE(nonul->epoch_hint_utc);

  // A thousand records claiming the same block would decode a thousand times the file.
  auto overlap = read_motec_ld("o", fixture_bytes(logger_fixture("overlapping_data.ld")));
  ASSERT_FALSE(overlap.ok());
  EXPECT_NE(overlap.error().find("overlaps"), std::string::npos) << overlap.error();
}

// Day-first is tried before month-first, so 03/04/2024, valid both ways, means 3 April. 31/02/2024
// fails both: February has no 31st and there is no month 31. The match is strict, so a trailing
// space or an empty time gives no clock.
TEST(MotecLd, HeaderClock) {
  struct Case {
    const char* date;
    const char* time;
    // Empty means the pair must be refused.
    std::optional<std::int64_t> want;
  };
  const Case cases[] = {
      {"25/12/2024", "14:03:07", utc_seconds(2024, 12, 25, 14, 3, 7)},
      {"12/25/2024", "14:03:07", utc_seconds(2024, 12, 25, 14, 3, 7)},
      {"03/04/2024", "00:00:00", utc_seconds(2024, 4, 3, 0, 0, 0)},
      {"25/12/2024 ", "14:03:07", std::nullopt},
      {"31/02/2024", "14:03:07", std::nullopt},
      {"25/12/2024", "24:00:00", std::nullopt},
      {"25/12/2024", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = motec_header_clock(c.date, c.time);
    if (c.want) {
      EXPECT_EQ(got, static_cast<double>(*c.want)) << c.date << " " << c.time;
    } else {
      EXPECT_FALSE(got) << c.date << " " << c.time;
    }
  }
}

// Files written by the logger vendor's own software leave byte 101 empty and keep the sample
// type as a word at 18 and the unit at 72; a known type in byte 101 still wins.
TEST(MotecLd, ReadsTheTypeWordWhereByte101HoldsNoType) {
  ScopedLang en(Lang::En);
  const auto good = fixture_bytes(logger_fixture("basic.ld"));
  struct Case {
    const char* what;
    std::size_t record;
    std::uint8_t byte101;
    std::uint16_t word;
    std::string want;  // the values of the record's channel, its unit, or the error
  };
  // The raw samples of Speed are 1234, −50 and 7 with one decimal; 7 × 0.1 gives
  // 0.7000000000000001 in double arithmetic, so the strings pin the values to the last bit. Where
  // byte 101 holds a known type the unit stays km/h, which shows that the unit at 72 is then
  // ignored.
  const Case cases[] = {
      {"word 0: integer", kFirst, 0, 0, "123.4 -5 0.7000000000000001 [bar]"},
      {"word 3: integer", kFirst, 0, 3, "123.4 -5 0.7000000000000001 [bar]"},
      {"word 5: integer", kFirst, 0, 5, "123.4 -5 0.7000000000000001 [bar]"},
      {"word 7: float", kSecond, 0, 7, "1.5 2.5 [bar]"},
      {"byte 101 wins", kFirst, 1, 7, "123.4 -5 0.7000000000000001 [km/h]"},
      {"unknown byte 101", kFirst, 2, 0, "123.4 -5 0.7000000000000001 [bar]"},
      {"unknown word", kFirst, 0, 9, "Channel “Speed”: unknown sample type (size 2, type 9)."},
      {"float of 2 bytes", kFirst, 0, 7, "Channel “Speed”: unknown sample type (size 2, type 7)."},
  };
  for (const Case& c : cases) {
    auto b = good;
    b[c.record + 101] = c.byte101;
    put_u16(b, c.record + 18, c.word);
    // Four bytes, to include the terminator. The unit is planted in each case, also where byte 101
    // should win and leave it unread.
    std::memcpy(&b[c.record + 72], "bar", 4);
    auto ds = read_motec_ld("x", b);
    std::string got;
    if (!ds.ok()) {
      got = ds.error();
    } else {
      // The table uses just the first two records, which become channels 0 and 1. A case for a
      // later record needs its own index here.
      const Channel& ch = ds->channels[c.record == kFirst ? 0 : 1];
      // With no precision given, fmt prints the shortest text that reads back as the same double,
      // so a difference in the last bit is visible.
      for (double v : ch.values) got += fmt::format("{} ", v);
      got += fmt::format("[{}]", ch.cal ? ch.cal->unit : "");
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
}

const std::filesystem::path kMotecRealDir = VEXO_FIXTURES_DIR "/motec_realdata";

// Splits each line of expected.txt at its tabs. Empty fields are kept, so a channel without a unit
// still has its column: "a", tab, tab, "b" gives three fields. A missing file gives no rows.
std::vector<std::vector<std::string>> motec_real_expected_rows() {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(kMotecRealDir / "expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
      const std::size_t tab = line.find('\t', at);
      // On the last field tab is npos; the count is then larger than what remains and substr stops
      // at the end of the line.
      fields.push_back(line.substr(at, tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

// The converter-written sample of /realdata keeps its types in the word at 18: every channel,
// unit and value against the fixture script's own decoding of the bytes.
TEST(MotecLd, ConverterWrittenFileMatchesTheIndependentDecoder) {
  if (!std::filesystem::exists(kMotecRealDir / "expected.txt")) {
    GTEST_SKIP() << "no real sample file (" << VEXO_REALDATA_DIR << ")";
  }
  ScopedLang en(Lang::En);
  const auto bytes =
      fixture_bytes(VEXO_REALDATA_DIR "/motec/jLynx_Short_test_data_converter-written.ld");
  auto ds = read_motec_ld("real.ld", bytes);
  ASSERT_TRUE(ds.ok()) << ds.error();
  EXPECT_TRUE(ds->notes.empty());

  const auto rows = motec_real_expected_rows();
  ASSERT_FALSE(rows.empty());
  // The first row holds the tag, the file size, the channel count, and the header's date and time.
  ASSERT_EQ(rows[0][0], "file");
  EXPECT_EQ(bytes.size(), std::stoul(rows[0][1]));
  ASSERT_EQ(ds->channels.size(), std::stoul(rows[0][2]));
  EXPECT_EQ(ds->epoch_hint_utc, motec_header_clock(rows[0][3], rows[0][4]));
  // The check before this one runs the same clock parser on both sides; this fixed date would
  // catch an error in the parser itself.
  EXPECT_EQ(ds->epoch_hint_utc, static_cast<double>(utc_seconds(2026, 2, 9, 19, 19, 52)));

  // "channel" rows carry no index, so they are counted off in file order, while "values" rows name
  // their channel by number.
  std::size_t channel = 0;
  double longest = 0.0;
  for (const auto& row : rows) {
    if (row[0] == "channel") {
      // Tag, name, unit, rate and sample count.
      ASSERT_EQ(row.size(), 5u);
      const Channel& ch = ds->channels[channel++];
      SCOPED_TRACE(row[1]);
      EXPECT_EQ(ch.name, row[1]);
      EXPECT_EQ(ch.cal ? ch.cal->unit : "", row[2]);
      const double rate = std::stod(row[3]);
      const std::size_t n = std::stoul(row[4]);
      ASSERT_EQ(ch.values.size(), n);
      ASSERT_TRUE(ch.time);
      ASSERT_EQ(ch.time->size(), n);
      // n samples span n − 1 steps: 21 samples at 1 Hz end at 20 s.
      EXPECT_DOUBLE_EQ(ch.time->back(), static_cast<double>(n - 1) / rate);
      longest = std::max(longest, static_cast<double>(n - 1) / rate);
    } else if (row[0] == "values") {
      const Channel& ch = ds->channels[std::stoul(row[1])];
      SCOPED_TRACE(ch.name);
      // The first two fields are the tag and the channel index; the samples follow.
      ASSERT_EQ(row.size() - 2, ch.values.size());
      // Values are compared exactly, so the text must have enough digits to parse back to the same
      // double.
      for (std::size_t i = 0; i < ch.values.size(); ++i)
        EXPECT_EQ(ch.values[i], std::stod(row[i + 2])) << i;
    }
  }
  EXPECT_EQ(channel, ds->channels.size());
  // The dataset ends with the channel whose last sample comes latest.
  EXPECT_DOUBLE_EQ(ds->time.back(), longest);
  // Spot values read off the file by hand: Auckland, and a steady idle.
  EXPECT_NEAR(ds->channels[0].values[0], -36.8013, 1e-4);
  EXPECT_EQ(ds->channels[9].name, "Rpm");
  EXPECT_EQ(ds->channels[9].values[0], 1237.8125);
}

// Channels of one rate and length hold one time base between them, not a copy each.
TEST(MotecLd, ChannelsOfOneRateAndLengthShareTheirTimes) {
  auto single = read_motec_ld("s", fixture_bytes(logger_fixture("single_samples.ld")));
  ASSERT_TRUE(single.ok()) << single.error();
  for (const Channel& ch : single->channels)
    EXPECT_TRUE(ch.time.shares_storage_with(single->channels[0].time));
  // Equal times alone would not prove sharing; with a copy each, the count would be 1.
  EXPECT_EQ(single->channels[0].time.holders(), 5);

  // basic.ld: every channel has its own rate or length.
  auto basic = read_motec_ld("b", fixture_bytes(logger_fixture("basic.ld")));
  ASSERT_TRUE(basic.ok()) << basic.error();
  for (std::size_t i = 0; i < basic->channels.size(); ++i)
    EXPECT_EQ(basic->channels[i].time.holders(), 1) << i;

  // The real file: thirteen 1 Hz channels of 21 samples and one at 138 Hz.
  auto real = read_motec_ld(
      "r", fixture_bytes(VEXO_REALDATA_DIR "/motec/jLynx_Short_test_data_converter-written.ld"));
  // The real sample is optional, so its counts are checked just when it could be read.
  if (real.ok()) {
    EXPECT_EQ(real->channels[0].time.holders(), 13);
    EXPECT_EQ(real->channels[9].time.holders(), 1);
  }
}

// Flattens a result into one string, either the error or the end time, notes, names, units,
// samples and times, so that two readers can be compared with a single equality. The source name
// and the header clock are left out. Each channel must have a time base, since it is dereferenced.
std::string motec_file_outcome(const Result<Dataset>& ds) {
  if (!ds.ok()) return "error: " + ds.error();
  std::string out = fmt::format("{} notes {}\n", ds->time.back(), fmt::join(ds->notes, "|"));
  for (const Channel& ch : ds->channels) {
    out += fmt::format("{} [{}] {} / {}\n", ch.name, ch.cal ? ch.cal->unit : "",
                       fmt::join(ch.values, " "), fmt::join(*ch.time, " "));
  }
  return out;
}

// Read from the file, the records come first and the samples a piece at a time; whatever the
// file holds, the outcome is the one of the same bytes read from memory.
TEST(MotecLd, ReadingFromTheFileMatchesReadingFromMemory) {
  ScopedLang en(Lang::En);
  const TempDir dir("vexo_motec_file_test");
  // basic.ld has to stay first: the damaged variants below are made from files[0].
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  for (const char* name :
       {"basic.ld", "single_samples.ld", "long_name_no_nul.ld", "overlapping_data.ld"}) {
    files.emplace_back(name, fixture_bytes(logger_fixture(name)));
  }
  files.emplace_back("real.ld", fixture_bytes(VEXO_REALDATA_DIR
                                              "/motec/jLynx_Short_test_data_converter-written.ld"));
  // Records after the data area: the file is read whole.
  auto late = files[0].second;
  // The data area now starts one byte after the first record's offset, so the header still passes
  // while the later records lie beyond it.
  put_u32(late, 12, kFirst + 1);
  files.emplace_back("records_after_data.ld", late);
  // A block cut short by the end of the file.
  auto cut = files[0].second;
  cut.resize(cut.size() - 3);
  files.emplace_back("cut.ld", cut);
  // A block of 1.2 MB, read in two pieces: i16 samples (i mod 60000) − 30000, decimals 1.
  std::vector<std::uint8_t> big(0x300 + 2 * 600000, 0);
  // The smallest file that reads: marker, first record at 0x200 and data area at 0x300. The
  // record's back and next pointers keep the zeros of the fill, so it is a chain of one.
  put_u32(big, 0, 0x40);
  put_u32(big, 8, 0x200);
  put_u32(big, 12, 0x300);
  put_u32(big, 0x200 + 8, 0x300);
  put_u32(big, 0x200 + 12, 600000);
  put_u16(big, 0x200 + 20, 2);
  put_u16(big, 0x200 + 22, 1000);
  put_u16(big, 0x200 + 26, 1);
  put_u16(big, 0x200 + 28, 1);
  put_u16(big, 0x200 + 30, 1);
  std::memcpy(&big[0x200 + 32], "Big", 3);
  big[0x200 + 101] = 1;
  // The subtraction wraps as unsigned, and the cast keeps the low 16 bits: i = 0 stores 35536,
  // which reads back as −30000 in a signed 16-bit sample. The last, i = 599999, stores 29999.
  for (std::size_t i = 0; i < 600000; ++i)
    put_u16(big, 0x300 + 2 * i, static_cast<std::uint16_t>(i % 60000 - 30000));
  files.emplace_back("big.ld", big);

  for (const auto& [name, bytes] : files) {
    const auto path = dir / name;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is read below.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(motec_file_outcome(read_motec_file(path)),
              motec_file_outcome(read_motec_ld(name, bytes)))
        << name;
  }
  auto big_ds = read_motec_file(dir / "big.ld");
  ASSERT_TRUE(big_ds.ok()) << big_ds.error();
  // The loop compares the two readers with each other; these fixed values would catch a mistake
  // they share.
  EXPECT_EQ(big_ds->channels[0].values[0], -30000 * 0.1);
  EXPECT_EQ(big_ds->channels[0].values[599999], 29999 * 0.1);
  // rfind with position 0 tests for a prefix; what follows it is not checked.
  EXPECT_EQ(read_motec_file(dir / "missing.ld").error().rfind("Cannot open file: ", 0), 0u);
}

TEST(MotecLd, UniformTimes) {
  // The last time is written as a product because 0.1 * 3 is 0.30000000000000004 in doubles, not
  // 0.3.
  EXPECT_EQ(uniform_sample_times(0.1, 4), (std::vector<double>{0.0, 0.1, 0.2, 0.1 * 3}));
  EXPECT_TRUE(uniform_sample_times(0.5, 0).empty());
}

}  // namespace
}  // namespace vexo
