// The CSV rows parsed in parallel blocks give exactly what the reader in file order gives:
// the block plan, then whole imports compared bit for bit over tricky texts, random files
// and the rows of real logger exports.

#include "data/csv_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <random>
#include <span>
#include <sstream>
#include <string>

#include "data/csv_import.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

bool csvb_same_doubles(std::span<const double> a, std::span<const double> b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Bit for bit, NaN included; the text says where two datasets differ.
std::string csvb_difference(const Result<Dataset>& a, const Result<Dataset>& b) {
  if (a.ok() != b.ok()) return "one failed, the other did not";
  if (!a.ok()) return a.error() == b.error() ? "" : "errors: " + a.error() + " | " + b.error();
  if (a->source != b->source || a->epoch_utc != b->epoch_utc ||
      a->epoch_hint_utc != b->epoch_hint_utc || a->notes != b->notes)
    return "dataset fields";
  if (!csvb_same_doubles(a->time, b->time)) return "time base";
  if (a->channels.size() != b->channels.size()) return "channel count";
  for (std::size_t k = 0; k < a->channels.size(); ++k) {
    const Channel& x = a->channels[k];
    const Channel& y = b->channels[k];
    if (x.name != y.name || !csvb_same_doubles(x.values, y.values) || x.time || y.time ||
        x.cal != y.cal || x.formula != y.formula || x.is_virtual != y.is_virtual)
      return "channel " + std::to_string(k);
  }
  return "";
}

// Every block size from one byte up must give what the reader in file order gives.
void csvb_expect_same_in_blocks(std::string_view text, const std::string& label,
                                std::initializer_list<std::size_t> blocks = {1, 2, 3, 5, 8, 17, 64,
                                                                             1000, 1 << 20}) {
  const Result<Dataset> in_order = import_csv_bytes(text, "b.csv", 0);
  for (const std::size_t block : blocks) {
    EXPECT_EQ(csvb_difference(import_csv_bytes(text, "b.csv", block), in_order), "")
        << label << ", blocks of " << block;
  }
}

TEST(CsvBlocks, PlanCutsAtLineEndsAndCountsRecords) {
  struct Case {
    const char* text;
    std::size_t rows;
  };
  const Case cases[] = {
      {"h,a\n1,2\n3,4\n", 2},
      {"h,a\r\n1,2\r\n\r\n\r\n3,4", 2},  // blank lines and no final line end
      {"h,a\r1\r\r2\r3\n", 3},           // CR alone
      {"h,a", 0},
      {"h,a\n\n\n", 0},
      {"h,a\n caf\xC3\xA9,1\n", 1},  // UTF-8 outside ASCII is fine
      {"h,a\n1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\n,\n", 2},
  };
  for (const Case& c : cases) {
    const std::string_view text = c.text;
    const std::size_t header_end = std::min(text.find_first_of("\r\n"), text.size());
    for (const std::size_t block : {1, 4, 16, 1 << 20}) {
      const auto plan = plan_csv_blocks(text, header_end, block);
      ASSERT_TRUE(plan) << c.text;
      EXPECT_EQ(plan->rows, c.rows) << c.text << " in blocks of " << block;
      std::size_t at = header_end;
      std::size_t row = 0;
      for (const CsvBlock& b : plan->blocks) {
        EXPECT_EQ(b.begin, at) << c.text;
        EXPECT_TRUE(b.end == text.size() || text[b.end - 1] == '\n' || text[b.end - 1] == '\r')
            << c.text << " block ending at " << b.end;
        EXPECT_EQ(b.first_row, row);
        at = b.end;
        row += b.rows;
      }
      EXPECT_EQ(at, text.size()) << c.text;
    }
  }
  // A quote in the rows, or a byte outside UTF-8, is left to the reader in file order.
  for (const char* declined :
       {"h,a\n1,\"2\"\n", "h,a\n1,2\n3,x\"y\n", "h,a\n1,\xFF\n", "h,a\n1,\xC3\n2,3\n"}) {
    EXPECT_FALSE(plan_csv_blocks(declined, 3, 4)) << declined;
  }
  EXPECT_EQ(first_invalid_utf8("ok caf\xC3\xA9 \xE2\x82\xAC"), std::string_view::npos);
  EXPECT_EQ(first_invalid_utf8("0123456789abcdef0123\xED\xA0\x80"), 20u);
}

TEST(CsvBlocks, ImportInBlocksEqualsImportInFileOrder) {
  std::string wide = "t";
  for (int i = 0; i < 300; ++i) wide += ",c";
  wide += "\n";
  for (int i = 0; i < 20'000; ++i) wide += "x\n";  // more NaN cells than the file allows
  const std::string texts[] = {
      "time,a,b,c\n2024-05-01 10:00:00.250,1.5,,abc\n2024-05-01 10:00:00.350,2\n"
      "2024-05-01 10:00:00.450,3,4,5,6,7\n",
      "t,v\r\n 2024-05-01 10:00:00 ,1\r\n2024-05-01T10:00:00,2\r\n\r\n01/05/2024 10:00:00,3\r\n"
      "2024-05-01 10:00:00.5,  2.5e3 \r\n",
      "t,v\r1970-01-01 00:00:00.00,1\r1970-01-01 00:00:00.01,2\r2024-05-01 10:00:00.00,3\r"
      "2024-05-01 10:00:00.01,4",
      "\xEF\xBB\xBF\"time\",\"speed, km/h\",\"say \"\"hi\"\"\"\n2024-05-01 10:00:00,1,2\n",
      "t,a,b\n1,inf,-Infinity\n2,nan,+3\n3,1e400,-1e-400\n4,\xC2\xA0"
      "7\xC2\xA0,1,5\n",
      "t,a\n\n\n",
      "t,a\n1,\"2\n3\",4\n5,6\n",      // a line end inside a quoted field
      "t,a\n1,2\n3,\"4\n",             // a quote never closed
      "t,a\r\n1,2\r\n1,\xFF\r\n",      // not UTF-8
      "t,a\n1,2\n2,3\n3,x\"y\n4,5\n",  // a quote inside a field
  };
  ScopedLang en(Lang::En);
  for (const std::string& text : texts) csvb_expect_same_in_blocks(text, text.substr(0, 60));
  csvb_expect_same_in_blocks(wide, "short rows past the cell budget", {1, 1 << 20});
}

// Rows of every shape the reader meets, at random: missing and extra cells, blank lines,
// every line end, stamps that read and do not, clock jumps, spaces and words in cells.
std::string csvb_random_csv(std::mt19937& rng, int rows) {
  const char* cells[] = {"1.5",      "-0.25", "",     " 3 ", "abc",
                         "1e3",      "nan",   "-inf", "+7",  "12345678901234567890",
                         "0.000001", "1,5",   "9.",   ".5"};
  const char* ends[] = {"\n", "\r\n", "\r", "\n\n", "\r\n\r\n"};
  auto pick = [&](auto& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)];
  };
  std::string out = "time,a,b,c,d\n";
  long long micros = 0;
  for (int r = 0; r < rows; ++r) {
    const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
    micros += kind == 0 ? 40LL * 86'400'000'000 : 10'000;  // now and then a jump of 40 days
    const long long s = 1'714'557'600LL + micros / 1'000'000;
    const std::time_t tt = s;
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%06lld", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, micros % 1'000'000);
    out += kind == 1 ? "no stamp" : stamp;
    const int fields = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int f = 0; f < fields; ++f) out += std::string(",") + pick(cells);
    out += pick(ends);
  }
  return out;
}

TEST(CsvBlocks, RandomFilesImportAlikeInBlocks) {
  std::mt19937 rng(2024);
  for (int file = 0; file < 20; ++file) {
    csvb_expect_same_in_blocks(csvb_random_csv(rng, 300), "random file " + std::to_string(file));
  }
}

// The rows of RaceChrono exports, from their header line on (the metadata lines before it
// make the whole file a refusal): 7,779 rows of 29 real channels with a units line and a
// sources line that read as NaN.
TEST(CsvBlocks, RealLoggerRowsImportAlikeInBlocks) {
  const char* files[] = {
      VEXO_REALDATA_DIR "/logger_csv/jLynx_official_session_20230212_094842_race_2_lap6_v3.csv",
      VEXO_REALDATA_DIR "/logger_csv/jLynx_Short_RaceChrono_Offical_App_Data.csv",
  };
  for (const char* f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string all = buf.str();
    const std::size_t header = all.find("\ntimestamp,");
    ASSERT_NE(header, std::string::npos) << f;
    const std::string rows = all.substr(header + 1);
    const Result<Dataset> in_order = import_csv_bytes(rows, "b.csv", 0);
    ASSERT_TRUE(in_order.ok()) << in_order.error();
    EXPECT_GT(in_order->time.size(), 1000u);
    for (const std::size_t block : {1, 4096, 1 << 20}) {
      EXPECT_EQ(csvb_difference(import_csv_bytes(rows, "b.csv", block), in_order), "")
          << f << ", blocks of " << block;
    }
  }
}

// The whole files read from disk (mapped) give what their bytes give in file order.
TEST(CsvBlocks, FilesReadFromDiskImportAlike) {
  const std::string files[] = {
      VEXO_REALDATA_DIR "/gpmf/gopro2gpx_hero07.csv",
      VEXO_REALDATA_DIR "/logger_csv/jLynx_Short_RaceChrono_Offical_App_Data.csv",
      std::string(VEXO_FIXTURES_DIR "/csv_import/quoting.csv"),
      std::string(VEXO_FIXTURES_DIR "/csv_import/clock_set.csv"),
      std::string(VEXO_FIXTURES_DIR "/csv_import/cr_blank.csv"),
      std::string(VEXO_FIXTURES_DIR "/csv_import/empty.csv"),
  };
  for (const std::string& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    EXPECT_EQ(csvb_difference(import_csv(f), import_csv_bytes(buf.str(), f, 0)), "") << f;
  }
}

}  // namespace
}  // namespace vexo
