// GPMF records: the walk and its padding, the device scan, numbers of every type, structure
// layouts and scaling, and the rules that make a device and its streams.

#include "kelo-gpmf/klv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "kelo-gpmf/value.h"
#include "klv_builder.h"

namespace kelo::gpmf {
namespace {

using namespace kelo::gpmf::test;

std::vector<KlvRecord> walk(const Buf& b) {
  KlvCursor c{b};
  std::vector<KlvRecord> out;
  while (auto r = next_klv_record(c)) out.push_back(*r);
  return out;
}

GpmfDevice device_of(const Buf& devc) {
  KlvCursor c{devc};
  auto r = next_klv_record(c);
  EXPECT_TRUE(r.has_value());
  auto d = parse_gpmf_device(*r);
  EXPECT_TRUE(d.has_value());
  return d ? *d : GpmfDevice{};
}

TEST(KlvWalk, PaddingAndTruncation) {
  Buf three = klv("ABCD", 'B', 3, 1, {1, 2, 3});  // one padding byte
  Buf twelve = klv("WXYZ", 'L', 4, 3, Buf(12, 7));
  auto recs = walk(cat({three, twelve}));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].payload.size(), 3u);
  EXPECT_EQ(recs[1].payload.size(), 12u);
  EXPECT_TRUE(walk(Buf(7, 0)).empty());

  // A repeat that claims more than the range holds ends the walk; what came before stands.
  Buf liar = {'L', 'I', 'E', 'S', 'B', 1, 0x10, 0};
  auto some = walk(cat({three, liar, twelve}));
  ASSERT_EQ(some.size(), 1u);
  // The last record's padding may be cut by the end of the range.
  Buf cut = three;
  cut.pop_back();
  KlvCursor c{cut};
  ASSERT_TRUE(next_klv_record(c).has_value());
  EXPECT_EQ(c.pos, cut.size());
}

TEST(KlvWalk, DeviceScanSkipsGarbageAndResumesWithoutPadding) {
  Buf devc = nest("DEVC", {text("DVNM", "Cam")});
  Buf bytes = cat({Buf{0xEE, 0xEE}, devc, Buf{'D', 'E', 'V', 'C', 0, 4, 0x7F, 0}, devc});
  const auto offsets = find_devc_offsets(bytes);
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets[0], 2u);
  EXPECT_EQ(offsets[1], 2u + devc.size() + 8);  // the oversized header is no record
}

TEST(Values, NumbersOfEachType) {
  struct Case {
    char type;
    Buf bytes;
    double value;
  } cases[] = {
      {'q', {0x00, 0x01, 0x80, 0x00}, 1.5},
      {'s', {0xFF, 0xFE}, -2},
      {'S', {0xFF, 0xFE}, 65534},
      {'J', Buf(8, 0xFF), 18446744073709551615.0},
      {'L', {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
      {'l', {0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {'b', {0x80}, -128},
      {'f', {0x3F, 0xC0, 0, 0}, 1.5},
      {'d', {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}, 3.141592653589793},
      {'j', {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, -2},
      {'Q', {0, 0, 0, 1, 0x80, 0, 0, 0}, 1.5},
  };
  for (const Case& c : cases) {
    auto v = read_gpmf_number(static_cast<std::uint8_t>(c.type), c.bytes);
    ASSERT_TRUE(v.has_value()) << c.type;
    EXPECT_EQ(*v, c.value) << c.type;
  }
  EXPECT_FALSE(read_gpmf_number('c', Buf{'a'}).has_value());
  EXPECT_FALSE(read_gpmf_number('L', Buf{1, 2, 3}).has_value());
  EXPECT_FALSE(read_gpmf_number('x', Buf(8, 0)).has_value());
}

TEST(Values, ComplexLayoutAndScaling) {
  const Buf fs =
      cat({Buf{0x41, 0x20, 0, 0}, Buf{0x42, 0xC8, 0, 0}, be32s({7})});  // 10.0f, 100.0f, 7
  KlvRecord r{fourcc("DATA"), '?', 12, 1, fs};
  auto s = decode_record_samples(r, std::string("ffL"), std::vector<double>{10, 100});
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ((*s)[0], (std::vector<double>{1.0, 1.0, 7.0}));
  KlvRecord narrow{fourcc("DATA"), '?', 10, 1, Buf(10, 0)};
  EXPECT_FALSE(record_layout(narrow, std::string("ffL")).has_value());
  EXPECT_FALSE(record_layout(r, std::string("f[2]")).has_value());
  EXPECT_FALSE(record_layout(r, std::nullopt).has_value());
  // One scale divides every element; a zero divisor leaves the value; a NaN one gives NaN.
  const Buf short_values = be16s({100, 200, 300, 400});
  KlvRecord shorts{fourcc("ACCL"), 's', 4, 2, short_values};
  EXPECT_EQ((*decode_record_samples(shorts, std::nullopt, std::vector<double>{100}))[1],
            (std::vector<double>{3, 4}));
  EXPECT_EQ((*decode_record_samples(shorts, std::nullopt, std::vector<double>{0}))[0],
            (std::vector<double>{100, 200}));
  EXPECT_TRUE(
      std::isnan((*decode_record_samples(shorts, std::nullopt, std::vector<double>{NAN}))[0][0]));
  KlvRecord odd{fourcc("ACCL"), 's', 3, 1, Buf(3, 0)};
  EXPECT_FALSE(decode_record_samples(odd, std::nullopt, {}).has_value());
}

TEST(Values, RowsReadTogetherMatchRowByRow) {
  // Bytes that make negative numbers, large ones and NaNs of every width.
  const auto bytes = [](std::size_t n) {
    Buf b(n);
    std::uint32_t x = 12345;
    for (auto& v : b) v = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    return b;
  };
  struct Case {
    char type;
    std::uint8_t struct_size;
    std::optional<std::string> type_text;
    std::vector<double> scales;
  };
  const Case cases[] = {
      {'s', 6, std::nullopt, {418}},      // packed rows, one divisor
      {'s', 6, std::nullopt, {1, 2, 3}},  // a divisor per column
      {'l', 20, std::nullopt, {1e7, 1e7, 1000, 1000, 100}},
      {'f', 12, std::nullopt, {2, 0, 4}},  // a zero divisor leaves its column
      {'?', 12, std::string("Lfs"), {}},   // mixed types, padded structure
      {'b', 3, std::nullopt, {}},
      {'B', 2, std::nullopt, {NAN}},
      {'S', 4, std::nullopt, {}},
      {'L', 8, std::nullopt, {3}},
      {'q', 8, std::nullopt, {}},
      {'d', 16, std::nullopt, {7}},
      {'j', 8, std::nullopt, {}},
      {'J', 16, std::nullopt, {}},
      {'Q', 8, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    constexpr std::uint16_t kRows = 9;
    const Buf payload = bytes(std::size_t{c.struct_size} * kRows);
    const KlvRecord r{fourcc("DATA"), static_cast<std::uint8_t>(c.type), c.struct_size, kRows,
                      payload};
    const auto columns = record_columns(r, c.type_text, c.scales);
    ASSERT_TRUE(columns.has_value()) << c.type;
    const std::size_t width = columns->size();
    // Rows 2.. into rows wider than the record, as a series of more components takes them.
    const std::size_t stride = width + 2, first = 2, count = kRows - first;
    std::vector<double> together(count * stride, -1.0), one(width);
    read_record_rows(r, *columns, first, count, together.data(), stride);
    for (std::size_t j = 0; j < count; ++j) {
      read_record_row(r, *columns, first + j, one.data());
      EXPECT_EQ(std::memcmp(&together[j * stride], one.data(), width * sizeof(double)), 0)
          << c.type << " row " << first + j;
      EXPECT_EQ(together[j * stride + width], -1.0) << c.type << ": past the row";
    }
    // Columns held in place read as the vector of them.
    ScaleList scales;
    scales.size = c.scales.size();
    std::copy(c.scales.begin(), c.scales.end(), scales.first.begin());
    ColumnList held;
    ASSERT_TRUE(record_columns_into(r, c.type_text, scales, held)) << c.type;
    ASSERT_EQ(held.size, width) << c.type;
    for (std::size_t k = 0; k < width; ++k) {
      EXPECT_EQ(held.at[k].type, (*columns)[k].type);
      EXPECT_EQ(held.at[k].offset, (*columns)[k].offset);
      EXPECT_EQ(std::memcmp(&held.at[k].divisor, &(*columns)[k].divisor, sizeof(double)), 0);
    }
  }
}

TEST(Values, Texts) {
  Buf guid(16);
  for (int i = 0; i < 16; ++i) guid[i] = static_cast<std::uint8_t>(i * 17);
  EXPECT_EQ(gpmf_record_text(KlvRecord{fourcc("MUID"), 'G', 16, 1, guid}),
            "00112233445566778899aabbccddeeff");
  const Buf name = {'H', 'E', 'R', 'O', 0, 0, 0};
  EXPECT_EQ(gpmf_record_text(KlvRecord{fourcc("DVNM"), 'c', 7, 1, name}), "HERO");
  const Buf units = {'m', '/', 's', 0xB2, 'r', 'a', 'd', 0};
  EXPECT_EQ(gpmf_row_texts(KlvRecord{fourcc("SIUN"), 'c', 4, 2, units}),
            (std::vector<std::string>{"m/s\xC2\xB2", "rad"}));
}

TEST(Device, StreamRules) {
  const Buf accl = klv("ACCL", 's', 6, 2, be16s({10, 20, 30, 40, 50, 60}));
  const Buf devc = nest(
      "DEVC",
      {klv("DVID", 'L', 4, 1, be32s({1})), text("DVNM", "Camera"),
       klv("TICK", 'L', 4, 1, be32s({99})),
       nest("STRM", {klv("STMP", 'J', 8, 1, Buf{0, 0, 0, 0, 0, 0x0F, 0x42, 0x40}),
                     klv("TSMP", 'L', 4, 1, be32s({2})), text("UNIT", "g"), text("SIUN", "m/s2"),
                     text("UNIT", "x"), klv("SCAL", 's', 2, 1, be16s({10})), text("STNM", "Accel"),
                     accl, klv("ACCL", 's', 6, 1, be16s({1, 2, 3}))}),
       nest("STRM", {text("STNM", "only metadata"), klv("TSMP", 'L', 4, 1, be32s({0}))}),
       nest("STRM", {klv("AAAA", 'B', 1, 24, Buf(24, 1)), klv("BBBB", 'B', 1, 48, Buf(48, 2)),
                     klv("CCCC", 'B', 1, 48, Buf(48, 3))})});
  const GpmfDevice d = device_of(devc);
  EXPECT_EQ(d.name, "Camera");
  EXPECT_EQ(d.device_id, 1u);
  ASSERT_EQ(d.properties.size(), 1u);
  EXPECT_EQ(d.properties[0].values, std::vector<double>{99});
  ASSERT_EQ(d.streams.size(), 2u);  // the metadata-only stream is dropped
  const GpmfStream& s = d.streams[0];
  EXPECT_EQ(s.name, "Accel");
  EXPECT_EQ(s.stream_time, 1000000u);
  EXPECT_EQ(s.total_samples, 2u);
  EXPECT_EQ(s.units, std::vector<std::string>{"m/s2"});  // UNIT after SIUN does not replace it
  EXPECT_TRUE(s.units_are_si);
  ASSERT_EQ(s.samples.size(), 3u);  // both ACCL records, in order
  EXPECT_EQ(std::vector<double>(s.samples[1].begin(), s.samples[1].end()),
            (std::vector<double>{4, 5, 6}));
  EXPECT_DOUBLE_EQ(s.samples[2][2], 0.3);
  EXPECT_EQ(s.max_elements, 3u);
  EXPECT_EQ(d.streams[1].data_fourcc, fourcc("BBBB"));  // largest payload, first of equals

  // A DVID of type F too short for a FourCC voids the device.
  const Buf bad = nest("DEVC", {klv("DVID", 'F', 2, 1, Buf{'G', 'E'})});
  KlvCursor c{bad};
  EXPECT_FALSE(parse_gpmf_device(*next_klv_record(c)).has_value());
}

TEST(Device, GpsReceiverStateIsKeptAsNumbers) {
  // GPSF 3 (a fix byte that text would lose as a control character), GPSP 606, GPSU as UTC text.
  const Buf strm = nest(
      "STRM",
      {klv("GPSF", 'L', 4, 1, be32s({3})), klv("GPSP", 'S', 2, 1, be16s({606})),
       klv("GPSU", 'U', 16, 1,
           Buf{'1', '7', '0', '4', '1', '7', '1', '7', '3', '1', '0', '3', '.', '2', '5', '0'}),
       klv("GPS5", 'l', 20, 1, Buf(20, 0))});
  const GpmfDevice d = device_of(nest("DEVC", {strm}));
  ASSERT_EQ(d.streams.size(), 1u);
  EXPECT_EQ(d.streams[0].gps_fix, 3.0);
  EXPECT_EQ(d.streams[0].gps_precision, 606.0);
  EXPECT_DOUBLE_EQ(*d.streams[0].gps_utc, 1492450263.25);
  EXPECT_EQ(d.streams[0].text_properties.size(), 3u);
  EXPECT_FALSE(parse_gpsu_time("170417173").has_value());
  EXPECT_FALSE(parse_gpsu_time("171341173103.000").has_value());  // month 13
}

TEST(Device, GpsuTimeReadsThroughItsPadding) {
  // The cameras' GPSU is digits and a dot; padded with a space and NULs it reads the same,
  // and one that is no time gives none.
  const auto utc_of = [](const Buf& gpsu) {
    const Buf strm =
        nest("STRM", {klv("GPSU", 'U', static_cast<std::uint8_t>(gpsu.size()), 1, gpsu),
                      klv("GPS5", 'l', 20, 1, Buf(20, 0))});
    return device_of(nest("DEVC", {strm})).streams.at(0).gps_utc;
  };
  const std::string plain = "170417173103.250";
  const Buf bare(plain.begin(), plain.end());
  Buf padded = cat({Buf{' '}, bare, Buf{' ', 0, 0}});
  ASSERT_TRUE(utc_of(bare).has_value());
  EXPECT_EQ(utc_of(padded), utc_of(bare));
  EXPECT_FALSE(utc_of(Buf{'1', '7', '.', '.'}).has_value());
}

}  // namespace
}  // namespace kelo::gpmf
