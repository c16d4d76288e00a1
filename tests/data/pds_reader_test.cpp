#include "data/pds_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "data/logger_text.h"
#include "logger_fixtures.h"
#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::logger_fixture;

std::map<std::string, const Channel*> by_name(const Dataset& ds) {
  std::map<std::string, const Channel*> m;
  for (const Channel& c : ds.channels) m[c.name] = &c;
  return m;
}

TEST(PdsReader, ReadsConvertsAndNamesChannels) {
  auto ds = read_pds_file(logger_fixture("basic.pds"));
  ASSERT_TRUE(ds.ok()) << ds.error();
  std::vector<std::string> names;
  for (const Channel& c : ds->channels) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Speed (km/h)", "Temp (C)", "Temp (C) #2", "Throttle", "Throttle #4",
                                             "Angle", "chan_6", "Raw Nothing Rx", "chan_900"}));
  const auto ch = by_name(*ds);

  // UInt16 samples + 2.5; the 10 Hz block is dropped, the later 100 Hz block follows.
  const Channel& speed = *ch.at("Speed (km/h)");
  EXPECT_EQ(speed.values, (std::vector<double>{12.5, 13.5, 14.5, 15.5, 16.5}));
  ASSERT_TRUE(speed.time);
  ASSERT_EQ(speed.time->size(), 5u);
  EXPECT_NEAR((*speed.time)[4], 0.04, 1e-12);
  EXPECT_FALSE(speed.cal);

  // Two blocks with one start: the longer is read, the other's samples do not advance time.
  EXPECT_EQ(ch.at("Temp (C)")->values, (std::vector<double>{-7, -8, -9}));
  EXPECT_NEAR(ch.at("Temp (C) #2")->time->front(), 0.01, 1e-12);

  // Radians scale of 0.1 × π/180 delivers degrees with scale 0.1; Single from its record.
  const Channel& angle = *ch.at("Angle");
  ASSERT_EQ(angle.values.size(), 2u);
  EXPECT_NEAR(angle.values[0], 0.1, 1e-12);
  EXPECT_NEAR(angle.values[1], 0.2, 1e-12);

  EXPECT_EQ(ch.at("chan_6")->values, std::vector<double>{7});  // Byte
  EXPECT_EQ(ch.at("chan_900")->values, std::vector<double>{65535});  // beyond the table: UInt16

  // The 10 Hz block still counts for the duration.
  ASSERT_EQ(ds->time.size(), 2u);
  EXPECT_NEAR(ds->time[1], 0.1, 1e-12);
  EXPECT_EQ(ds->epoch_hint_utc, static_cast<double>(utc_seconds(2024, 5, 17, 13, 45, 30)) + 0.25);
  EXPECT_FALSE(ds->epoch_utc);
  EXPECT_TRUE(ds->notes.empty());
}

TEST(PdsReader, Errors) {
  struct Case {
    const char* file;
    const char* fr;
    const char* en;
  };
  const Case cases[] = {
      {"bad_magic.pds", "Fichier PDS non reconnu (magic ≠ 1).", "Unrecognised PDS file (magic ≠ 1)."},
      {"no_names.pds", "Table des noms (1/3) introuvable.", "Table des noms (1/3) introuvable."},
      {"no_index.pds", "Index maître des données (1/1) introuvable.", "Master data index (1/1) not found."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_pds_file(logger_fixture(c.file)).error(), c.fr) << c.file;
    ScopedLang en(Lang::En);
    EXPECT_EQ(read_pds_file(logger_fixture(c.file)).error(), c.en) << c.file;
  }
  ScopedLang en(Lang::En);
  const std::vector<std::uint8_t> tiny = {1, 0, 0};
  EXPECT_EQ(read_pds_bytes("t", tiny).error(), "Unrecognised PDS file (magic ≠ 1).");
  EXPECT_EQ(read_pds_file("/nonexistent/x.pds").error().rfind("Cannot open file: ", 0), 0u);
}

// Channels whose blocks start, step and count alike hold one time base between them; a block
// that starts elsewhere gives its channel times of its own.
TEST(PdsReader, ChannelsWithTheSameBlocksShareTheirTimes) {
  const auto bytes = testing::fixture_bytes(logger_fixture("basic.pds"));
  auto ds = read_pds_bytes("b", bytes);
  ASSERT_TRUE(ds.ok()) << ds.error();
  auto ch = by_name(*ds);
  // One sample each at the first start: Throttle, Throttle #4, chan_6 and Raw Nothing Rx.
  const SharedTime& one = ch.at("Throttle")->time;
  for (const char* name : {"Throttle #4", "chan_6", "Raw Nothing Rx"}) {
    EXPECT_TRUE(ch.at(name)->time.shares_storage_with(one)) << name;
  }
  EXPECT_EQ(one.holders(), 4);
  EXPECT_EQ(ch.at("Throttle #4")->values, std::vector<double>{40});
  EXPECT_EQ(ch.at("Raw Nothing Rx")->values, std::vector<double>{8});
  for (const char* name : {"Speed (km/h)", "Temp (C)", "Temp (C) #2", "Angle", "chan_900"}) {
    EXPECT_EQ(ch.at(name)->time.holders(), 1) << name;
  }

  // Throttle #4's block (index record 7) moved 10 ms later: it now starts, steps and counts
  // as Temp (C) #2's, an Int16 channel beside this UInt16 one.
  constexpr std::size_t kPdsShareIndex = 144 + 32 * 4 + 304 * 9;
  auto moved = bytes;
  std::uint64_t start = 0;
  std::memcpy(&start, &moved[kPdsShareIndex + 64 * 7 + 16], 8);
  start += 100000;
  std::memcpy(&moved[kPdsShareIndex + 64 * 7 + 16], &start, 8);
  ds = read_pds_bytes("m", moved);
  ASSERT_TRUE(ds.ok()) << ds.error();
  ch = by_name(*ds);
  EXPECT_EQ(ch.at("Throttle")->time.holders(), 3);
  EXPECT_TRUE(ch.at("Throttle #4")->time.shares_storage_with(ch.at("Temp (C) #2")->time));
  EXPECT_EQ(ch.at("Throttle #4")->time.holders(), 2);
  EXPECT_NEAR(ch.at("Throttle #4")->time->front(), 0.01, 1e-12);
  EXPECT_EQ(ch.at("Throttle #4")->values, std::vector<double>{40});
}

// Millions of declared names and 300 blocks claiming the same bytes: only what the file
// can hold is stored, and no more samples than the file has bytes come out.
TEST(PdsReader, HostileCountsStayBounded) {
  const auto bytes = testing::fixture_bytes(logger_fixture("hostile.pds"));
  auto ds = read_pds_bytes("h", bytes);
  ASSERT_TRUE(ds.ok()) << ds.error();
  ASSERT_EQ(ds->channels.size(), 1u);
  EXPECT_EQ(ds->channels[0].name, "X");
  EXPECT_LE(ds->channels[0].values.size(), bytes.size());
  EXPECT_GT(ds->channels[0].values.size(), 10000u);
}

TEST(PdsReader, ShiftedBlockRepair) {
  const auto refs = [](std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks) {
    std::vector<PdsBlockRef> out;
    // Listed out of order on purpose: the repair sorts by offset itself.
    for (std::size_t i = blocks.size(); i-- > 0;) out.push_back({blocks[i].first, blocks[i].second, 0, i});
    return out;
  };
  const auto four = refs({{1000, 100}, {1100, 200}, {1200, 200}, {1400, 50}});
  auto fixes = shifted_block_repairs(four);
  std::map<std::size_t, std::uint32_t> moved;
  for (const auto& [ref, off] : fixes) moved[four[ref].position] = off;
  EXPECT_EQ(moved, (std::map<std::size_t, std::uint32_t>{{1, 1200}, {2, 1400}, {3, 1600}}));
  EXPECT_TRUE(shifted_block_repairs(refs({{1000, 100}, {1100, 200}, {1200, 200}})).empty());
  EXPECT_TRUE(shifted_block_repairs(refs({{0, 10}, {10, 10}, {20, 10}, {30, 10}})).empty());  // consistent
  EXPECT_TRUE(shifted_block_repairs({}).empty());
}

TEST(PdsReader, HeaderDate) {
  const auto date = [](std::array<std::uint16_t, 8> f) {
    std::vector<std::uint8_t> b(40);
    for (int i = 0; i < 8; ++i) {
      b[24 + 2 * i] = f[i] & 0xff;
      b[25 + 2 * i] = f[i] >> 8;
    }
    return pds_header_date(b);
  };
  EXPECT_EQ(date({2024, 2, 4, 29, 23, 59, 59, 1500}), static_cast<double>(utc_seconds(2024, 2, 29, 23, 59, 59)) + 1.5);
  EXPECT_FALSE(date({1999, 5, 0, 17, 0, 0, 0, 0}));
  EXPECT_FALSE(date({2024, 2, 0, 31, 0, 0, 0, 0}));
  EXPECT_FALSE(date({2024, 5, 0, 17, 0, 0, 58, 1500}));
  EXPECT_FALSE(date({2024, 5, 0, 17, 24, 0, 0, 0}));
  EXPECT_FALSE(pds_header_date(std::vector<std::uint8_t>(39)));
}

TEST(PdsReader, Utf16Text) {
  const auto text = [](std::vector<std::uint16_t> units) {
    std::vector<std::uint8_t> b;
    for (auto u : units) {
      b.push_back(u & 0xff);
      b.push_back(u >> 8);
    }
    b.push_back(0x41);  // an odd trailing byte is not a code unit
    return read_utf16_text(b);
  };
  EXPECT_EQ(text({' ', 'R', 'p', 'm', ' ', 0, 'X'}), "Rpm");
  EXPECT_EQ(text({0xD800, 'a'}), "\uFFFDa");
  EXPECT_EQ(text({0xD83D, 0xDE00}), "\U0001F600");
  EXPECT_EQ(text({0xDC00}), "\uFFFD");
}

}  // namespace
}  // namespace vexo
