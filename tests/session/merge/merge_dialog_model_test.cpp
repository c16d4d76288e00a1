// The merge window's rules without a frame: which clock gaps offer a time-zone correction and
// of how many hours, the texts of the alignment cell and of the status line, the names of the
// base and of an added file, the clock shift of an entry, and the copies handed to a merge.
#include "session/merge/merge_dialog_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

TEST(MergeDialogModel, TimeZoneCorrectionOnlyNearAWholeQuarterHour) {
  struct Case {
    double gap_s;
    std::optional<double> hours;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {7203.0, -2.0},          // local summer time written as UTC
      {7010.0, std::nullopt},  // 190 s from 7200
      {7380.0, -2.0},          // exactly 180 s from 7200
      {7020.0, -2.0},          // 180 s on the other side
      {120.0, std::nullopt},   // the nearest quarter hour is zero
      {-3601.5, 1.0},         {19800.0, -5.5},     {899.0, -0.25},  // one quarter hour, 1 s short
      {450.0, std::nullopt},  // a half goes away from zero: 900, but 450 s away
      {-450.0, std::nullopt}, {1.0, std::nullopt}, {nan, std::nullopt}, {inf, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap_s);
    EXPECT_EQ(time_zone_correction_h(c.gap_s), c.hours);
  }
}

TEST(MergeDialogModel, CellAndStatusTexts) {
  {
    ScopedLang fr(Lang::Fr);
    EXPECT_EQ(utc_auto_text(7203.0), "UTC auto (+7203,00 s)");
    EXPECT_EQ(utc_auto_text(-3.456), "UTC auto (\u22123,46 s)");
    EXPECT_EQ(utc_auto_text(0.0), "UTC auto (+0,00 s)");
    // The button's hours are never localised.
    EXPECT_EQ(zone_shift_text(-2.0), "-2 h");
    EXPECT_EQ(zone_shift_text(5.5), "+5.5 h");
    EXPECT_EQ(zone_shift_text(-0.25), "-0.25 h");
    EXPECT_EQ(clock_shifted_note("run", -2.0), "Horloge de « run » décalée de -2 h.");
  }
  ScopedLang en(Lang::En);
  EXPECT_EQ(utc_auto_text(7203.0), "UTC auto (+7203.00 s)");
  EXPECT_EQ(utc_auto_text(-3.456), "UTC auto (-3.46 s)");
  EXPECT_EQ(clock_shifted_note("run", -2.0), "Clock of “run” shifted by -2 h.");
  EXPECT_EQ(clock_shifted_note("cam", 1.5), "Clock of “cam” shifted by +1.5 h.");
}

TEST(MergeDialogModel, NamesOfAnAddedFile) {
  struct Case {
    const char* path;
    const char* name;
    const char* file_name;
  };
  const Case cases[] = {
      {"/data/run.csv", "run", "run.csv"},
      {"/data/run", "run", "run"},  // no extension: the whole name for both
      {"/data/run.tar.gz", "run.tar", "run.tar.gz"},
      {"/data/ a:b .v3d", "a_b", " a:b .v3d"},
      {"/data/\xff\xfe.csv", "source", "source"},  // not valid UTF-8
      {"/data/", "source", "source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const MergeEntryNames names = merge_entry_names(c.path);
    EXPECT_EQ(names.name, c.name);
    EXPECT_EQ(names.file_name, c.file_name);
  }
}

TEST(MergeDialogModel, LabelAndNameOfTheBase) {
  struct Case {
    const char* path_text;
    const char* label;
    const char* name;
  };
  const Case cases[] = {
      {"/data/2024/run 3.v3d", "run 3.v3d", "run 3"}, {"memory", "memory", "memory"},
      {"/data/logs/", "/data/logs/", "base"},         {"", "", "base"},
      {"/d\xff/x.csv", "/d\xff/x.csv", "base"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path_text);
    EXPECT_EQ(merge_base_label(c.path_text), c.label);
    EXPECT_EQ(merge_base_name(c.path_text), c.name);
  }
}

TEST(MergeDialogModel, AClockShiftMovesTheClockAndTheFirstGpsTimeChannel) {
  MergeEntry e;
  e.dataset.epoch_utc = 50403.0;
  e.dataset.channels = {Channel{.name = "speed", .values = {1, 2}},
                        Channel{.name = "gps_unix", .values = {50403.0, 50404.0}},
                        Channel{.name = "gps_unix", .values = {7.0}}};
  shift_entry_clock(e, -2.0);
  EXPECT_EQ(e.dataset.epoch_utc, 43203.0);
  EXPECT_EQ(e.dataset.channels[0].values, (std::vector<double>{1, 2}));
  EXPECT_EQ(e.dataset.channels[1].values, (std::vector<double>{43203.0, 43204.0}));
  EXPECT_EQ(e.dataset.channels[2].values, std::vector<double>{7.0});

  // Nothing to move is no error.
  MergeEntry bare;
  bare.dataset.channels = {Channel{.name = "GPS_UNIX", .values = {3.0}}};
  shift_entry_clock(bare, 1.0);
  EXPECT_FALSE(bare.dataset.epoch_utc);
  EXPECT_EQ(bare.dataset.channels[0].values, std::vector<double>{3.0});

  for (const char* vbo : {"run.vbo", "run.VBO", "a.b.Vbo"})
    EXPECT_TRUE(is_vbo_file_name(vbo)) << vbo;
  for (const char* other : {"run.vbox", "vbo", "run.csv", ".vbo", "source"})
    EXPECT_FALSE(is_vbo_file_name(other)) << other;
}

TEST(MergeDialogModel, ANanClockIsNoClock) {
  Dataset ds;
  EXPECT_FALSE(merge_clock(ds));
  ds.epoch_utc = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(merge_clock(ds));
  ds.epoch_utc = 12.5;
  EXPECT_EQ(merge_clock(ds), 12.5);
}

TEST(MergeDialogModel, FilterOfTheOpenDialog) {
  ScopedLang en(Lang::En);
  const auto filters = merge_file_filters();
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].name, "Data");
  EXPECT_EQ(filters[0].extensions,
            (std::vector<std::string>{"csv", "pds", "mat", "zip", "ztx", "ld", "v3d"}));
}

// The merge's worker appends copies of the entries in order with their names and offsets;
// the copies' times are the entries' own storage, not a second copy of it.
TEST(MergeDialogModel, EntryCopiesShareTheirTimes) {
  Dataset session;
  session.source = "/data/base run.csv";
  session.time = {0.0, 0.1};
  session.channels = {Channel{.name = "v", .values = {1, 2}, .time = Samples{0, 1}},
                      Channel{.name = "w", .values = {5, 6}}};
  // Every field, so that a copy leaving one out differs.
  session.epoch_utc = 1.7e9;
  session.epoch_hint_utc = 1.6e9;
  session.notes = {"note"};
  session.data_version = 3;
  std::vector<MergeEntry> entries(2);
  entries[0].name = "cam";
  entries[0].offset_s = 4.5;
  entries[0].dataset = session;
  entries[1].name = "phone";
  entries[1].dataset.channels = {Channel{.name = "g", .values = {3}}};

  std::vector<MergeSource> sources(1);
  sources[0].name = "base";
  append_entry_copies(sources, entries);
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0].name, "base");
  EXPECT_EQ(sources[1].name, "cam");
  EXPECT_EQ(sources[1].offset_s, 4.5);
  EXPECT_EQ(sources[1].dataset, session);
  EXPECT_TRUE(sources[1].dataset.channels[0].time.shares_storage_with(session.channels[0].time));
  EXPECT_NE(sources[1].dataset.channels[0].values.data(), session.channels[0].values.data());
  EXPECT_EQ(sources[2].name, "phone");
  EXPECT_EQ(sources[2].offset_s, 0.0);
  EXPECT_EQ(sources[2].dataset, entries[1].dataset);
}

}  // namespace
}  // namespace vexo
