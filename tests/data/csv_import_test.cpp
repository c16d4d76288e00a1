// CSV session import: what a file gives, and the errors in both languages.

#include "data/csv_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double kMay1st2024 = 1'714'557'600.0;  // 2024-05-01 10:00:00 UTC

// A failed import is recorded and an empty Dataset is returned, so the calling test goes on. That
// is why callers assert the channel or time sizes before they index into the result.
Dataset import_ok(std::string_view text) {
  auto r = import_csv_bytes(text, "mem.csv");
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : Dataset{};
}

// An import that unexpectedly succeeds gives an empty string here, so the caller's comparison with
// the expected message fails as well.
std::string import_error(std::string_view text) {
  auto r = import_csv_bytes(text, "mem.csv");
  EXPECT_FALSE(r.ok());
  return r.ok() ? "" : r.error();
}

// The directory and the subfolder are joined as adjacent string literals, so VEXO_FIXTURES_DIR has
// to be defined as a literal and not as a variable.
std::string fixture(const char* name) {
  return std::string(VEXO_FIXTURES_DIR "/csv_import/") + name;
}

// The three rows differ in width on purpose. The first is complete but has an empty cell and a
// text cell, the second stops after one value, and the third has two cells more than the header.
// Every channel must still end up with three values, because a value is matched to its time by row
// index.
TEST(CsvImport, ChannelsFromTheHeaderAndCellsToNumbers) {
  const Dataset ds = import_ok(
      "time,a,b,c\n"
      "2024-05-01 10:00:00.250,1.5,,abc\n"
      "2024-05-01 10:00:00.350,2\n"
      "2024-05-01 10:00:00.450,3,4,5,6,7\n");
  EXPECT_EQ(ds.source, "mem.csv");
  ASSERT_EQ(ds.channels.size(), 3u);
  EXPECT_EQ(ds.channels[0].name, "a");
  EXPECT_EQ(ds.channels[2].name, "c");
  const auto& a = ds.channels[0].values;
  const auto& b = ds.channels[1].values;
  const auto& c = ds.channels[2].values;
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(a[0], 1.5);
  // An empty cell (b) and a cell that is no number (c) both become NaN. NaN compares unequal to
  // itself, so these checks need isnan and not EXPECT_EQ.
  EXPECT_TRUE(std::isnan(b[0]) && std::isnan(c[0]));
  EXPECT_EQ(a[1], 2.0);
  EXPECT_TRUE(std::isnan(b[1]) && std::isnan(c[1]));
  EXPECT_EQ(c[2], 5.0);  // cells beyond the header are ignored
  for (const Channel& ch : ds.channels) {
    EXPECT_FALSE(ch.time || ch.cal || ch.formula || ch.is_virtual);
    EXPECT_TRUE(std::holds_alternative<FilterNone>(ch.filter));
  }
  ASSERT_EQ(ds.time.size(), 3u);
  // Times count from the first stamp: 10:00:00.350 less 10:00:00.250 gives 0.1. The fraction of
  // that first stamp is not lost, as it goes into the epoch, which is 0.25 s past the full second.
  EXPECT_DOUBLE_EQ(ds.time[1], 0.1);
  EXPECT_DOUBLE_EQ(ds.time[2], 0.2);
  ASSERT_TRUE(ds.epoch_utc);
  EXPECT_DOUBLE_EQ(*ds.epoch_utc, kMay1st2024 + 0.25);
  EXPECT_FALSE(ds.epoch_hint_utc);
  EXPECT_TRUE(ds.notes.empty());
}

// Row 0 reads despite the spaces around its stamp and becomes time 0. The "T" separator and the
// day-first date do not read, so rows 1 and 2 take their indexes, 1.0 and 2.0. Row 3 reads again
// and lies 0.5 s after row 0. The resulting times therefore step back from 2.0 to 0.5, and code
// that uses them can't count on rising order.
TEST(CsvImport, RowsWithoutAStampTakeTheirRowIndex) {
  const Dataset ds = import_ok(
      "t,v\n"
      " 2024-05-01 10:00:00 ,1\n"
      "2024-05-01T10:00:00,2\n"
      "01/05/2024 10:00:00,3\n"
      "2024-05-01 10:00:00.5,4\n");
  EXPECT_EQ(ds.time, (std::vector<double>{0.0, 1.0, 2.0, 0.5}));
  const Dataset none = import_ok("t,v\nx,1\ny,2\n,3\n");
  EXPECT_EQ(none.time, (std::vector<double>{0.0, 1.0, 2.0}));
  EXPECT_FALSE(none.epoch_utc);
}

// A time column of plain numbers is seconds, based like the stamps (the first row that reads
// at 0); a cell that reads as neither keeps the row-index fallback.
TEST(CsvImport, TimeColumnOfNumbersIsSeconds) {
  // In the second case the base is 12.5, so 12.55 gives 0.05 and 13 gives 0.5. In the fourth,
  // "units" takes its row index 0, the 10 after it is the base and also gives 0, "nan" counts as
  // unreadable and takes index 2, and 10.25 gives 0.25. In the last, one date-time in the column
  // is enough for 7.5 not to be read as seconds, so that row gets its index, 1.
  const struct {
    const char* what;
    const char* text;
    std::vector<double> time;
  } cases[] = {
      {"20 Hz from 0", "t,v\n0.00,1\n0.05,2\n0.10,3\n", {0.0, 0.05, 0.10}},
      {"from a later start, spaces and forms",
       "t,v\n 12.5 ,1\n1.255e1,2\n+13,3\n",
       {0.0, 0.05, 0.5}},
      {"a gap and a step back stay as written", "t,v\n100,1\n160,2\n159.5,3\n", {0.0, 60.0, 59.5}},
      {"an unreadable cell among numbers",
       "t,v\nunits,1\n10,2\nnan,3\n10.25,4\n",
       {0.0, 0.0, 2.0, 0.25}},
      {"date-times keep their rule over numbers",
       "t,v\n2024-05-01 10:00:00,1\n7.5,2\n2024-05-01 10:00:00.5,3\n",
       {0.0, 1.0, 0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Dataset ds = import_ok(c.text);
    ASSERT_EQ(ds.time.size(), c.time.size());
    // Subtracting the base from decimal values such as 12.55 leaves rounding residue, hence a
    // tolerance instead of exact equality.
    for (std::size_t i = 0; i < c.time.size(); ++i) EXPECT_NEAR(ds.time[i], c.time[i], 1e-12) << i;
    EXPECT_TRUE(ds.notes.empty());
  }
  // Numbers the size of Unix seconds are still plain seconds: they set the spacing of the rows but
  // give no epoch.
  EXPECT_FALSE(import_ok("t,v\n1714557600.0,1\n1714557600.1,2\n").epoch_utc);
}

TEST(CsvImport, TimeColumnOfNeitherSaysSo) {
  // None of the three cells reads: "x" is text, "00:01.5" is a clock reading without a date, and
  // the last is empty. One readable cell would be enough to suppress the note, as the mixed cases
  // above show.
  const char* text = "temps,v\nx,1\n00:01.5,2\n,3\n";
  {
    // The language is set before the import runs, and the inner block ends the French scope before
    // the English one starts.
    ScopedLang fr(Lang::Fr);
    const Dataset ds = import_ok(text);
    EXPECT_EQ(ds.time, (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ(ds.notes, std::vector<std::string>{
                            "La colonne temps « temps » ne contient ni dates-heures "
                            "(AAAA-MM-JJ hh:mm:ss) ni secondes : les lignes sont placées à une "
                            "seconde d'intervalle."});
  }
  ScopedLang en(Lang::En);
  EXPECT_EQ(import_ok(text).notes,
            std::vector<std::string>{"The time column “temps” holds neither date-times "
                                     "(YYYY-MM-DD hh:mm:ss) nor seconds: the rows are placed one "
                                     "second apart."});
}

// Stamps on 1 January 1970 still give the spacing of the rows, 5.10 less 5.00, but their date is
// not taken as a real one, so the epoch stays unset.
TEST(CsvImport, ClockWithoutDateGivesNoEpoch) {
  const Dataset ds = import_ok("t,v\n1970-01-01 00:00:05.00,1\n1970-01-01 00:00:05.10,2\n");
  EXPECT_EQ(ds.time, (std::vector<double>{0.0, 0.1}));
  EXPECT_FALSE(ds.epoch_utc);
  // Row 0 has no stamp and takes its index, 0. Row 1 holds the first stamp that reads, so it is
  // the base and is 0 too: two rows can share a time.
  const Dataset one = import_ok("t,v\nfoo,1\n2024-05-01 10:00:07,2\n");
  EXPECT_EQ(one.time, (std::vector<double>{0.0, 0.0}));
}

// The step from the second row to the third is exactly two days, 172,800 s, so the third row lies
// at 1 + 172,800 = 172,801. It must not be closed up in the way a clock set during the recording
// is.
TEST(CsvImport, PauseBetweenAnHourAndThirtyDaysStaysAGap) {
  const Dataset ds = import_ok(
      "t,v\n2024-05-01 10:00:00,1\n2024-05-01 10:00:01,2\n2024-05-03 10:00:01,3\n2024-05-03 "
      "10:00:02,4\n");
  EXPECT_EQ(ds.time, (std::vector<double>{0.0, 1.0, 172'801.0, 172'802.0}));
}

// The text starts with a UTF-8 byte order mark. Names are neither trimmed, filled in nor made
// unique: the spaces around the first "speed" stay, and the empty name still makes a channel, so
// that each column keeps its position.
TEST(CsvImport, HeaderNamesAsWritten) {
  const Dataset ds = import_ok("\xEF\xBB\xBFtime, speed ,,speed\n2024-05-01 10:00:00,1,2,3\n");
  ASSERT_EQ(ds.channels.size(), 3u);
  EXPECT_EQ(ds.channels[0].name, " speed ");
  EXPECT_EQ(ds.channels[1].name, "");
  EXPECT_EQ(ds.channels[2].name, "speed");
}

TEST(CsvImport, ErrorsInBothLanguages) {
  struct Case {
    const char* text;
    const char* fr;
    const char* en;
  };
  const char* no_channel_fr = "Le CSV doit contenir une colonne temps et au moins un canal.";
  const char* no_channel_en = "The CSV needs a time column and at least one channel.";
  const Case cases[] = {
      {"", no_channel_fr, no_channel_en},
      {"\xEF\xBB\xBF\r\n", no_channel_fr, no_channel_en},
      {"time\n2024-05-01 10:00:00\n", no_channel_fr, no_channel_en},
      {"time,a,b\n", "Aucune donnée exploitable dans le fichier.", "No usable data in the file."},
      {"time,a\n\r\n\n", "Aucune donnée exploitable dans le fichier.",
       "No usable data in the file."},
      {"time,caf\xE9\n1,2\n", "En-tête illisible : texte UTF-8 invalide à la ligne 1",
       "Unreadable header: invalid UTF-8 text on line 1"},
      {"\"time,a\n1,2\n", "En-tête illisible : guillemet ouvert et jamais fermé depuis la ligne 1",
       "Unreadable header: quote opened and never closed since line 1"},
      {"time,a\r\n1,2\r\n1,\xFF\r\n", "Ligne illisible : texte UTF-8 invalide à la ligne 3",
       "Unreadable row: invalid UTF-8 text on line 3"},
      {"time,a\n1,2\n\n1,\"2\n3,4\n",
       "Ligne illisible : guillemet ouvert et jamais fermé depuis la ligne 4",
       "Unreadable row: quote opened and never closed since line 4"},
      // Surrogates and overlong forms are not UTF-8 either.
      {"time,a\n1,\xED\xA0\x80\n", "Ligne illisible : texte UTF-8 invalide à la ligne 2",
       "Unreadable row: invalid UTF-8 text on line 2"},
      {"time,a\n1,\xC0\xAF\n", "Ligne illisible : texte UTF-8 invalide à la ligne 2",
       "Unreadable row: invalid UTF-8 text on line 2"},
  };
  for (const Case& c : cases) {
    {
      ScopedLang fr(Lang::Fr);
      EXPECT_EQ(import_error(c.text), c.fr) << c.text;
    }
    ScopedLang en(Lang::En);
    EXPECT_EQ(import_error(c.text), c.en) << c.text;
  }
}

TEST(CsvImport, MissingFileIsAnOpenError) {
  ScopedLang en(Lang::En);
  auto r = import_csv(fixture("no_such_file.csv"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Cannot open file: No such file or directory");
  // This scope opens while the English one is still alive, so the later one decides the language.
  // Only the start of the French message is checked, leaving the wording of the system's own
  // reason open.
  ScopedLang fr(Lang::Fr);
  r = import_csv(fixture("no_such_file.csv"));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().starts_with("Ouverture impossible : ")) << r.error();
}

// On Linux a directory can be opened for reading and fails only at the first read, so a successful
// open alone does not prove that there is a file to import.
TEST(CsvImport, FolderIsAnOpenErrorNotACrash) {
  ScopedLang en(Lang::En);
  auto r = import_csv(VEXO_FIXTURES_DIR "/csv_import");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Cannot open file: Is a directory");
}

TEST(CsvImport, ShortRowsCannotBlowUpMemory) {
  // 10,000 channels and a thousand one-byte rows would be ten million NaN cells from 22 kB.
  std::string text = "time";
  for (int i = 0; i < 10'000; ++i) text += ",c";
  text += "\n";
  for (int i = 0; i < 1'000; ++i) text += "x\n";
  ScopedLang en(Lang::En);
  EXPECT_EQ(import_error(text),
            "Unreadable row: too many missing values for the size of the file, line 421");
  // The same header with full rows is fine.
  std::string full = text.substr(0, text.find('\n') + 1);
  for (int r = 0; r < 3; ++r) {
    full += "x";
    for (int i = 0; i < 10'000; ++i) full += ",1";
    full += "\n";
  }
  // at() throws if the channel is absent, whereas operator[] would read out of bounds on the empty
  // Dataset that a failed import returns.
  EXPECT_EQ(import_ok(full).channels.at(9'999).values.size(), 3u);
}

// [SECTION] Files written by Python's csv module

TEST(CsvImportFixtures, QuotedNamesAndCrLf) {
  // Quoted header cells may hold a comma, doubled quotes or a line break. Channels 0 and 4 have
  // the same name and keep separate values, so only their position tells them apart.
  auto r = import_csv(fixture("quoting.csv"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->source, fixture("quoting.csv"));
  ASSERT_EQ(r->channels.size(), 5u);
  EXPECT_EQ(r->channels[0].name, "speed, km/h");
  EXPECT_EQ(r->channels[1].name, "say \"hi\"");
  EXPECT_EQ(r->channels[2].name, "multi\nline");
  EXPECT_EQ(r->channels[3].name, "");
  EXPECT_EQ(r->channels[4].name, "speed, km/h");
  EXPECT_EQ(r->channels[0].values, (std::vector<double>{1.5, 6.0}));
  EXPECT_EQ(r->channels[4].values, (std::vector<double>{5.0, 10.0}));
  EXPECT_EQ(r->time, (std::vector<double>{0.0, 0.01}));
}

TEST(CsvImportFixtures, EveryFieldQuoted) {
  auto r = import_csv(fixture("quote_all.csv"));
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->channels.size(), 2u);
  EXPECT_EQ(r->channels[0].values, (std::vector<double>{1.25, 7.0}));
  EXPECT_EQ(r->channels[1].values[0], -2000.0);
  EXPECT_TRUE(std::isnan(r->channels[1].values[1]));  // a decimal comma does not read
  EXPECT_EQ(r->time, (std::vector<double>{0.0, 0.02}));
}

TEST(CsvImportFixtures, ByteOrderMarkIsSkipped) {
  auto r = import_csv(fixture("bom.csv"));
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->channels.size(), 2u);
  EXPECT_EQ(r->channels[0].name, "température_huile");
  EXPECT_EQ(r->channels[1].name, "régime");
  EXPECT_EQ(r->channels[1].values, (std::vector<double>{5200.0, 5300.0}));
  EXPECT_EQ(r->time, (std::vector<double>{0.0, 0.05}));
}

// Digits past the sixth decimal are cut, not rounded: rounding would turn 2.999999999 into 3.0.
// The expected times are written as whole microseconds divided by 1e6 because the comparison is
// exact.
TEST(CsvImportFixtures, NanosecondStampsKeepMicroseconds) {
  auto r = import_csv(fixture("nanos.csv"));
  ASSERT_TRUE(r.ok()) << r.error();
  // .000000999 → 0 µs, 1.000001000, 2.999999999 → 2.999999, 3.123456789 → 3.123456.
  EXPECT_EQ(r->time, (std::vector<double>{0.0, 1'000'001 / 1e6, 2'999'999 / 1e6, 3'123'456 / 1e6}));
  ASSERT_TRUE(r->epoch_utc);
  EXPECT_EQ(*r->epoch_utc, kMay1st2024);
}

// The repaired rows are evenly 0.01 s apart and the epoch lies 0.05 s before 10:00:00, which puts
// row 5 on 10:00:00. Rows before that are dated back from it.
TEST(CsvImportFixtures, ClockSetPartWayIsRepaired) {
  auto r = import_csv(fixture("clock_set.csv"));
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->time.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i)
    EXPECT_NEAR(r->time[i], 0.01 * static_cast<double>(i), 1e-9) << i;
  ASSERT_TRUE(r->epoch_utc);
  // A double near 1.7e9 resolves steps of about 2.4e-7, so the epoch can't be held to the 1e-9
  // used for the relative times.
  EXPECT_NEAR(*r->epoch_utc, kMay1st2024 - 0.05, 1e-6);
}

TEST(CsvImportFixtures, BareCarriageReturnsAndBlankLines) {
  auto r = import_csv(fixture("cr_blank.csv"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->time, (std::vector<double>{0.0, 1.0}));
  EXPECT_EQ(r->channels.at(0).values, (std::vector<double>{1.0, 2.0}));
}

TEST(CsvImportFixtures, Refusals) {
  ScopedLang en(Lang::En);
  struct Case {
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {"bad_header.csv", "Unreadable header: invalid UTF-8 text on line 1"},
      {"bad_row.csv", "Unreadable row: invalid UTF-8 text on line 3"},
      {"time_only.csv", "The CSV needs a time column and at least one channel."},
      {"empty.csv", "The CSV needs a time column and at least one channel."},
      {"header_only.csv", "No usable data in the file."},
  };
  for (const Case& c : cases) {
    auto r = import_csv(fixture(c.file));
    ASSERT_FALSE(r.ok()) << c.file;
    EXPECT_EQ(r.error(), c.error) << c.file;
  }
}

// [SECTION] Another tool's CSV export

// RaceChrono writes a preamble of metadata lines before its header; the first line holds no
// comma, so such a file is refused as having no channel, cleanly.
TEST(CsvImportRealFiles, RaceChronoExportsAreRefused) {
  const char* files[] = {
      VEXO_REALDATA_DIR "/logger_csv/jLynx_Short_RaceChrono_Offical_App_Data.csv",
      VEXO_REALDATA_DIR "/logger_csv/jLynx_official_session_20230212_094842_race_2_lap6_v3.csv",
  };
  for (const char* f : files) {
    {
      ScopedLang en(Lang::En);
      auto r = import_csv(f);
      ASSERT_FALSE(r.ok()) << f;
      EXPECT_EQ(r.error(), "The CSV needs a time column and at least one channel.");
    }
    ScopedLang fr(Lang::Fr);
    auto r = import_csv(f);
    ASSERT_FALSE(r.ok()) << f;
    EXPECT_EQ(r.error(), "Le CSV doit contenir une colonne temps et au moins un canal.");
  }
}

// The same exports from their header line on: the time column is Unix seconds, so each
// sample lies where the logger's own elapsed time puts it (to the millisecond the stamps are
// written to). The units and sources lines before the data read as no time and keep their
// row index.
TEST(CsvImportRealFiles, RaceChronoUnixSecondsFollowTheElapsedTime) {
  const struct {
    const char* file;
    std::size_t rows;
  } cases[] = {
      {VEXO_REALDATA_DIR "/logger_csv/jLynx_Short_RaceChrono_Offical_App_Data.csv", 1958},
      {VEXO_REALDATA_DIR "/logger_csv/jLynx_official_session_20230212_094842_race_2_lap6_v3.csv",
       7779},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(c.file, std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t header = text.find("\ntimestamp,");
    // Without this stop, npos + 1 would wrap to 0 and the whole text, preamble included, would be
    // imported.
    ASSERT_NE(header, std::string::npos);
    const Dataset ds = import_ok(std::string_view(text).substr(header + 1));
    // The two extra rows are the units and sources lines, which sit at indexes 0 and 1.
    ASSERT_EQ(ds.time.size(), c.rows + 2);
    EXPECT_EQ(ds.time[0], 0.0);
    EXPECT_EQ(ds.time[1], 1.0);
    const auto elapsed = std::find_if(ds.channels.begin(), ds.channels.end(),
                                      [](const Channel& ch) { return ch.name == "elapsed_time"; });
    ASSERT_NE(elapsed, ds.channels.end());
    // Row 2 is the first real sample and the first time that reads, hence the zero of ds.time. The
    // elapsed time is shifted by its value there so that both series start at 0.
    const double e0 = elapsed->values[2];
    // ASSERT stops at the first sample that is off, instead of reporting thousands of rows.
    for (std::size_t i = 2; i < ds.time.size(); ++i)
      ASSERT_NEAR(ds.time[i], elapsed->values[i] - e0, 1e-3) << i;
    EXPECT_FALSE(ds.epoch_utc);
    EXPECT_TRUE(ds.notes.empty());
  }
}

}  // namespace
}  // namespace vexo
