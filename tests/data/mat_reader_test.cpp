/*
 * Checks the MAT reader in two ways: against text files of expected samples, and against byte
 * buffers built here. For the first, read_expected parses a .expected file and expect_matches
 * compares it with the Dataset that was read. For the second, mat_header starts a buffer,
 * matrix_body makes the inside of a matrix, and append_element adds the tag and padding around it.
 * A compressed case wraps the matrix first, deflates the result, then wraps it again.
 */
#include "data/mat_reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "data/compression.h"
#include "logger_fixtures.h"
#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::mat_fixture;

// [SECTION] Expected values written by scipy's loadmat

struct Expected {
  // When this is set, expect_matches compares only the error and ignores the channels.
  std::optional<std::string> error;
  // Channels in file order, each a name with its (time, value) pairs.
  std::vector<std::pair<std::string, std::vector<std::pair<double, double>>>> channels;
};

// from_chars ignores the locale, so the decimal separator is always a point. Text it cannot parse
// leaves v at 0.
double number(const std::string& s) {
  if (s == "nan") return std::nan("");
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Reads three kinds of line: "error" with a message, "channel" with a name and a last field, and a
// time and value pair. A pair belongs to the latest channel line, so one must come before it:
// back() needs a non-empty list.
Expected read_expected(const std::string& path) {
  const auto bytes = testing::fixture_bytes(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  Expected e;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("error ", 0) == 0) {
      e.error = line.substr(6);
    } else if (line.rfind("channel ", 0) == 0) {
      // A name may contain spaces, so it ends at the last one: "channel Wheel Speed 500" gives
      // "Wheel Speed". The last field is not used.
      const auto sp = line.rfind(' ');
      e.channels.emplace_back(line.substr(8, sp - 8), std::vector<std::pair<double, double>>{});
    } else if (!line.empty()) {
      const auto sp = line.find(' ');
      e.channels.back().second.emplace_back(number(line.substr(0, sp)), number(line.substr(sp + 1)));
    }
  }
  return e;
}

// A failed ASSERT leaves only this function, so the caller's loop goes on to the next file; what
// tells the files apart in the output.
void expect_matches(const Result<Dataset>& got, const Expected& want, const std::string& what) {
  if (want.error) {
    ASSERT_FALSE(got.ok()) << what;
    EXPECT_EQ(got.error(), *want.error) << what;
    return;
  }
  ASSERT_TRUE(got.ok()) << what << ": " << got.error();
  ASSERT_EQ(got->channels.size(), want.channels.size()) << what;
  for (std::size_t i = 0; i < want.channels.size(); ++i) {
    const Channel& ch = got->channels[i];
    const auto& [name, pairs] = want.channels[i];
    EXPECT_EQ(ch.name, name) << what;
    ASSERT_TRUE(ch.time) << what;
    ASSERT_EQ(ch.values.size(), pairs.size()) << what << " " << name;
    ASSERT_EQ(ch.time->size(), pairs.size()) << what << " " << name;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      EXPECT_DOUBLE_EQ((*ch.time)[k], pairs[k].first) << what << " " << name << " " << k;
      // NaN is not equal to itself, so it needs its own check.
      if (std::isnan(pairs[k].second)) {
        EXPECT_TRUE(std::isnan(ch.values[k])) << what << " " << name << " " << k;
      } else {
        EXPECT_DOUBLE_EQ(ch.values[k], pairs[k].second) << what << " " << name << " " << k;
      }
    }
  }
}

// mixed_compressed.mat holds several compressed elements written back to back without the
// 8-byte padding of the format: every one of them is read.
TEST(MatReader, MatchesLoadmatOnFilesWrittenByScipy) {
  ScopedLang en(Lang::En);
  for (const char* name : {"speed_columns.mat", "speed_rows_compressed.mat", "mixed_compressed.mat", "int16_values.mat"}) {
    expect_matches(read_mat_file(mat_fixture(name)), read_expected(mat_fixture(std::string(name) + ".expected")), name);
  }
  // The 2 × N and N × 2 forms of one variable give the same channel.
  auto cols = read_mat_file(mat_fixture("speed_columns.mat"));
  auto rows = read_mat_file(mat_fixture("speed_rows_compressed.mat"));
  ASSERT_TRUE(cols.ok() && rows.ok());
  EXPECT_EQ(cols->channels[0].values, rows->channels[0].values);
  EXPECT_EQ(cols->channels[0].values.size(), 500u);
  // Rpm starts 2.5 s before Speed, so Speed starts at 2.5; alone it starts at 0.
  EXPECT_DOUBLE_EQ(cols->channels[0].time->front(), 2.5);
  EXPECT_DOUBLE_EQ(rows->channels[0].time->front(), 0.0);
  EXPECT_EQ(cols->time.size(), 2u);
  EXPECT_FALSE(cols->epoch_utc || cols->epoch_hint_utc);
}

TEST(MatReader, MatchesLoadmatOnRealFiles) {
  ScopedLang en(Lang::En);
  const std::filesystem::path dir(VEXO_REALDATA_DIR "/mat");
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".mat") continue;
    ++seen;
    const std::string base = entry.path().filename().string();
    expect_matches(read_mat_file(entry.path()), read_expected(mat_fixture("real/" + base + ".expected")), base);
  }
  // Without a minimum count, a nearly empty directory would pass with hardly anything compared.
  EXPECT_GE(seen, 29);
}

// [SECTION] Hand-built elements for the cases no writer produces

void append_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  // Lowest byte first on any machine: 14 becomes 0E 00 00 00.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void pad8(std::vector<std::uint8_t>& b) {
  while (b.size() % 8) b.push_back(0);
}
// The size written in the tag leaves out the padding: 3 bytes of data make 8 + 3 = 11 bytes,
// padded to 16. Padding counts from the start of the buffer, so the buffer must be a multiple of 8
// long beforehand, as the 128-byte header is.
void append_element(std::vector<std::uint8_t>& b, std::uint32_t type, const std::vector<std::uint8_t>& data) {
  append_u32(b, type);
  append_u32(b, static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  pad8(b);
}

// The parts must come in this order: flags, dimensions, name, values. The count of v is not
// checked against rows × cols, which lets a test build a matrix that contradicts itself.
std::vector<std::uint8_t> matrix_body(const std::string& name, std::int32_t rows, std::int32_t cols,
                                      const std::vector<double>& v, std::uint8_t cls = 6) {
  std::vector<std::uint8_t> body;
  append_element(body, 6, {cls, 0, 0, 0, 0, 0, 0, 0});
  std::vector<std::uint8_t> dims;
  append_u32(dims, static_cast<std::uint32_t>(rows));
  append_u32(dims, static_cast<std::uint32_t>(cols));
  append_element(body, 5, dims);
  if (name.size() <= 4) {  // the small form
    // Size in the upper 16 bits, type in the lower: "Spd" gives 0x00030001. With the four name
    // bytes this fills exactly 8, so no padding is needed.
    append_u32(body, (static_cast<std::uint32_t>(name.size()) << 16) | 1);
    std::vector<std::uint8_t> four(4);
    std::memcpy(four.data(), name.data(), name.size());
    body.insert(body.end(), four.begin(), four.end());
  } else {
    append_element(body, 1, std::vector<std::uint8_t>(name.begin(), name.end()));
  }
  std::vector<std::uint8_t> real(v.size() * 8);
  // Copies the doubles in the machine's own byte order, which has to be little-endian to agree
  // with the tags.
  std::memcpy(real.data(), v.data(), real.size());
  append_element(body, 9, real);
  return body;
}

// The last two bytes, "IM", mark a little-endian file.
std::vector<std::uint8_t> mat_header() {
  std::vector<std::uint8_t> b(128, ' ');
  b[124] = 0;
  b[125] = 1;
  b[126] = 'I';
  b[127] = 'M';
  return b;
}

TEST(MatReader, HandBuiltEdgeCases) {
  ScopedLang en(Lang::En);
  // One byte short of a header; the full 128 bytes on the next line pass that check and fail only
  // for lack of channels.
  EXPECT_EQ(read_mat_bytes("m", std::vector<std::uint8_t>(127)).error(), "Truncated MAT file.");
  EXPECT_EQ(read_mat_bytes("m", mat_header()).error(), "No usable channel in the MAT file.");

  auto file = mat_header();
  append_element(file, 14, matrix_body("Spd", 2, 2, {0, 1, 5, 6}));  // 2 × 2 reads by columns
  // By columns the times are 1, 1, 2 and the values 7, 8, 9. The first sample of a repeated time
  // is kept, so 8 goes and 7 and 9 stay.
  append_element(file, 14, matrix_body("Spd", 3, 2, {1, 1, 2, 7, 8, 9}));  // repeated time dropped
  append_element(file, 14, matrix_body("Cell", 3, 2, {1, 2, 3, 4, 5, 6}, 1));  // cell class
  append_element(file, 14, matrix_body("Bad", 3, 2, {1, 2, 3, 4}));  // count ≠ rows × cols
  auto ds = read_mat_bytes("m", file);
  ASSERT_TRUE(ds.ok()) << ds.error();
  ASSERT_EQ(ds->channels.size(), 2u);  // two channels of one name
  EXPECT_EQ(ds->channels[0].name, "Spd");
  EXPECT_EQ(ds->channels[1].name, "Spd");
  EXPECT_EQ(*ds->channels[0].time, (std::vector<double>{0, 1}));
  EXPECT_EQ(ds->channels[0].values, (std::vector<double>{5, 6}));
  EXPECT_EQ(*ds->channels[1].time, (std::vector<double>{1, 2}));
  EXPECT_EQ(ds->channels[1].values, (std::vector<double>{7, 9}));
  // The dataset's own time base holds just the earliest and latest time over both channels.
  EXPECT_EQ(ds->time, (std::vector<double>{0, 2}));

  // NaN everywhere in the first times.
  auto nan_file = mat_header();
  // One row whose time is NaN and whose value is 3. The shape is accepted, so the error is about
  // samples and not about a missing channel.
  append_element(nan_file, 14, matrix_body("T", 1, 2, {std::nan(""), 3}));
  EXPECT_EQ(read_mat_bytes("m", nan_file).error(), "No time-stamped sample in the MAT file.");
}

// A compressed element whose inner tag claims 4 GB is skipped without allocating it; a
// truncated stream is skipped too; the good element after them is still read.
TEST(MatReader, CompressedElementsAreBounded) {
  ScopedLang en(Lang::En);
  std::vector<std::uint8_t> liar;
  append_u32(liar, 14);
  append_u32(liar, 0xFFFFFFF0u);
  liar.resize(64, 0);
  auto file = mat_header();
  // The stream itself is valid and inflates to 64 bytes; only the size inside it is false.
  append_element(file, 15, deflate_zlib(liar));
  auto inner = matrix_body("Good", 1, 2, {4, 5});
  std::vector<std::uint8_t> element;
  append_element(element, 14, inner);
  auto z = deflate_zlib(element);
  // The outer tag carries the shortened size, so the reader can still step to the next element. A
  // zlib stream ends with a 4-byte checksum, so losing 6 bytes also cuts into the compressed data.
  append_element(file, 15, std::vector<std::uint8_t>(z.begin(), z.end() - 6));  // cut short
  append_element(file, 15, z);
  auto ds = read_mat_bytes("m", file);
  ASSERT_TRUE(ds.ok()) << ds.error();
  // Repeated names are kept as separate channels, so had the cut element been read too, there
  // would be two.
  ASSERT_EQ(ds->channels.size(), 1u);
  EXPECT_EQ(ds->channels[0].name, "Good");
  EXPECT_EQ(ds->channels[0].values, std::vector<double>{5});
}

TEST(MatReader, ZipExports) {
  ScopedLang en(Lang::En);
  auto first = read_mat_from_zip(mat_fixture("export_python.zip"));
  ASSERT_TRUE(first.ok()) << first.error();
  auto direct = read_mat_file(mat_fixture("speed_columns.mat"));
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ(first->channels, direct->channels);  // Data/RUN.MAT, the first .mat entry
  // The source is the zip's path, not the entry inside it.
  EXPECT_EQ(first->source, mat_fixture("export_python.zip"));

  auto infozip = read_mat_from_zip(mat_fixture("export_infozip.zip"));
  ASSERT_TRUE(infozip.ok()) << infozip.error();
  EXPECT_EQ(infozip->channels.size(), 1u);

  EXPECT_EQ(read_mat_from_zip(mat_fixture("bad_first_entry.zip")).error(), "Truncated MAT file.");
  EXPECT_EQ(read_mat_from_zip(mat_fixture("no_mat.zip")).error(), "No readable .mat file in this zip.");
  // A plain .mat file given as a zip gets the same answer as a zip without one.
  EXPECT_EQ(read_mat_from_zip(mat_fixture("speed_columns.mat")).error(), "No readable .mat file in this zip.");
  EXPECT_EQ(read_mat_file("/nonexistent.mat").error().rfind("Cannot open file: ", 0), 0u);
}

}  // namespace
}  // namespace vexo
