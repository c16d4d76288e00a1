// Reading V3D files built byte by byte by tests/fixtures/v3d.py, independently of our writer.
#include "data/v3d_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/platform.h"
#include "data/compression.h"
#include "data/v3d_writer.h"
#include "i18n/i18n.h"
#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

std::string reader_fixture(const std::string& name) {
  return std::string(VEXO_FIXTURES_DIR "/v3d/") + name + ".v3d";
}

class V3dReader : public ::testing::Test {
 protected:
  ScopedLang lang_{Lang::Fr};
};

TEST_F(V3dReader, EveryEncodingAndTimeKind) {
  const auto path = reader_fixture("every_encoding");
  auto r = read_v3d_file(path);
  ASSERT_TRUE(r.ok()) << r.error();
  const Dataset& ds = r->dataset;
  EXPECT_EQ(ds.source, platform::path_display(path));  // not the stored "ailleurs.v3d"
  EXPECT_EQ(ds.time, (std::vector<double>{0.0, 0.1, 0.2, 10.0, 10.5}));
  EXPECT_EQ(ds.epoch_utc, 1700000000.25);
  EXPECT_FALSE(ds.epoch_hint_utc);
  EXPECT_TRUE(ds.notes.empty());
  ASSERT_EQ(ds.channels.size(), 8u);

  const Channel& u8 = ds.channels[0];
  EXPECT_EQ(u8.name, "u8");
  EXPECT_EQ(u8.values, (std::vector<double>{1.0, 3.0, 511.0}));
  EXPECT_EQ(u8.cal, (ChannelCal{1.0, 0.0, "bar"}));
  EXPECT_FALSE(u8.time);
  EXPECT_FALSE(u8.is_virtual);

  const Channel& u16 = ds.channels[1];
  EXPECT_EQ(u16.values, (std::vector<double>{-10.0, -9.5, 10.0}));
  EXPECT_EQ(u16.filter, (Filter{FilterLowPass{5.0}}));
  EXPECT_FALSE(u16.cal);

  const Channel& u32 = ds.channels[2];
  EXPECT_EQ(u32.values, (std::vector<double>{0.0, 4294967295.0 * 0.001}));
  EXPECT_EQ(u32.filter, (Filter{FilterMovingAverage{250.0}}));

  const Channel& f32 = ds.channels[3];
  ASSERT_EQ(f32.values.size(), 3u);
  EXPECT_EQ(f32.values[0], 1.5);
  EXPECT_TRUE(std::isnan(f32.values[1]));
  EXPECT_EQ(f32.values[2], -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(f32.is_virtual);
  EXPECT_EQ(f32.formula, "rpm / 1000");
  EXPECT_EQ(f32.cal, (ChannelCal{2.0, -1.0, "km/h"}));

  const Channel& f64 = ds.channels[4];
  EXPECT_EQ(f64.values[0], std::numbers::pi);
  EXPECT_TRUE(std::signbit(f64.values[1]));
  EXPECT_EQ(f64.cal, (ChannelCal{1.0, 0.0, ""}));  // unit absent

  // Own times after the values; the five stray bytes after them are ignored.
  const Channel& own_array = ds.channels[5];
  EXPECT_EQ(own_array.values, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
  EXPECT_EQ(own_array.time, (std::vector<double>{0.0, 0.5, 0.75, 2.0}));

  const Channel& own_segments = ds.channels[6];
  EXPECT_EQ(own_segments.values, (std::vector<double>{7.0, 8.0, 9.0}));
  EXPECT_EQ(own_segments.time, (std::vector<double>{100.0, 100.0 + 0.02, 100.0 + 2.0 * 0.02}));

  // Shorter than the dataset's times: read as it is.
  EXPECT_EQ(ds.channels[7].values, (std::vector<double>{-1.0, 1.0}));

  ASSERT_TRUE(r->laps);
  EXPECT_EQ(r->laps->manual, (std::vector<double>{12.5, 80.25}));
  EXPECT_EQ(r->laps->trigger, (TriggerConfig{"beacon", 0.5, TriggerEdge::Falling}));
  EXPECT_EQ(r->laps->gate, (GateConfig{{45.1, 7.2}, {45.2, 7.3}}));
  EXPECT_EQ(r->laps->min_lap_s, 20.0);
  EXPECT_EQ(r->laps->lap0, (Lap0Config{3.0, 8.0}));
  ASSERT_EQ(r->aliases.size(), 2u);
  EXPECT_EQ(r->aliases[0].target, "gps_lat");
  EXPECT_EQ(r->aliases[0].candidates,
            (std::vector<AliasCandidate>{{"lat", 1.0, 0.0}, {"VBOX:lat", 2.0, -1.0}}));
  EXPECT_TRUE(r->aliases[1].candidates.empty());
}

TEST_F(V3dReader, OneThreadAndManyGiveTheSameSession) {
  auto bytes = read_file_bytes(reader_fixture("every_encoding"));
  ASSERT_TRUE(bytes.ok());
  auto one = parse_v3d_bytes(*bytes, "x", 1);
  auto many = parse_v3d_bytes(*bytes, "x", 8);
  ASSERT_TRUE(one.ok() && many.ok());
  // NaN != NaN: compare the channel that holds one apart.
  one->dataset.channels[3].values[1] = many->dataset.channels[3].values[1] = 0.0;
  EXPECT_EQ(one->dataset, many->dataset);
}

TEST_F(V3dReader, UnknownMembersOtherOrderAndSpareBlobs) {
  auto r = read_v3d_file(reader_fixture("array_time_and_extras"));
  ASSERT_TRUE(r.ok()) << r.error();
  // Dataset times from a blob of 2 doubles and 3 stray bytes.
  EXPECT_EQ(r->dataset.time, (std::vector<double>{0.0, 0.25}));
  ASSERT_EQ(r->dataset.channels.size(), 1u);
  EXPECT_EQ(r->dataset.channels[0].name, "speed");
  EXPECT_EQ(r->dataset.channels[0].values, (std::vector<double>{11.0, 12.0}));
  EXPECT_FALSE(r->laps);
  EXPECT_TRUE(r->aliases.empty());
}

TEST_F(V3dReader, OptionalMembersAndOldVersion) {
  auto minimal = read_v3d_file(reader_fixture("minimal"));
  ASSERT_TRUE(minimal.ok()) << minimal.error();
  EXPECT_TRUE(minimal->dataset.time.empty());
  EXPECT_TRUE(minimal->dataset.channels.empty());
  EXPECT_FALSE(minimal->laps);
  EXPECT_FALSE(minimal->dataset.epoch_utc);
  auto v0 = read_v3d_file(reader_fixture("version0"));
  ASSERT_TRUE(v0.ok()) << v0.error();
  EXPECT_EQ(v0->dataset.channels[0].values, (std::vector<double>{5.0, 6.0}));
  EXPECT_EQ(v0->dataset.time, (std::vector<double>{0.0, 1.0}));
}

struct ErrorCase {
  const char* file;
  const char* fr;
  const char* en;
  bool whole = true;  // else `fr` and `en` begin the text and `detail` is somewhere in it
  const char* detail = "";
};

TEST_F(V3dReader, DamagedFilesGiveTheirTextInBothLanguages) {
  const ErrorCase cases[] = {
      {"short15", "Fichier V3D non reconnu (magic).", "Unrecognised V3D file (magic)."},
      {"bad_magic", "Fichier V3D non reconnu (magic).", "Unrecognised V3D file (magic)."},
      {"meta_cut16", "Méta V3D tronquée.", "Truncated V3D metadata."},
      {"version2", "Fichier V3D de format 2 — cette version ne lit que ≤ 1.",
       "V3D file of format 2 — this version only reads ≤ 1."},
      {"meta_len_off", "Taille de méta V3D incohérente.", "Inconsistent V3D metadata size."},
      {"meta_not_zlib", "Méta V3D illisible : ", "Unreadable V3D metadata: ", false},
      {"no_blob_count", "Fichier V3D tronqué.", "Truncated V3D file."},
      {"missing_blob", "Fichier V3D incomplet : les données des canaux s'arrêtent avant la fin.",
       "Incomplete V3D file: the channel data stops short."},
      {"blob_head_cut", "Fichier V3D incomplet : les données des canaux s'arrêtent avant la fin.",
       "Incomplete V3D file: the channel data stops short."},
      {"blob_data_cut", "Fichier V3D incomplet : les données des canaux s'arrêtent avant la fin.",
       "Incomplete V3D file: the channel data stops short."},
      {"blob_not_zlib", "Décompression V3D échouée : ", "V3D inflate failed: ", false},
      {"blob_raw_len_off", "Taille de blob V3D incohérente.", "Inconsistent V3D blob size."},
      {"blob_raw_len_huge", "Taille de blob V3D incohérente.", "Inconsistent V3D blob size."},
      {"value_blob_short", "Blob de valeurs tronqué.", "Truncated value blob."},
      {"shared_dataset_time", "Axe de temps du dataset marqué « partagé ».",
       "Dataset time axis marked as “shared”."},
      {"misaligned", "Canal wheel : temps/valeurs désalignés.",
       "Channel wheel: time and values are misaligned."},
      {"segments_misaligned", "Canal wheel : temps/valeurs désalignés.",
       "Channel wheel: time and values are misaligned."},
      {"missing_format", "Méta V3D : ", "V3D metadata: ", false, "missing field `format`"},
      {"missing_n", "Méta V3D : ", "V3D metadata: ", false, "missing field `n`"},
      {"twice_name", "Méta V3D : ", "V3D metadata: ", false, "duplicate field `name`"},
      {"twice_format", "Méta V3D : ", "V3D metadata: ", false, "duplicate field `format`"},
      {"unknown_enc", "Méta V3D : ", "V3D metadata: ", false, "unknown variant `F16`"},
      {"string_scale", "Méta V3D : ", "V3D metadata: ", false, "invalid type"},
      {"not_json", "Méta V3D : ", "V3D metadata: ", false, "line 1"},
      // A few hundred bytes may not make the reader allocate for 4e10 times.
      {"huge_dataset_time", "Méta V3D : ", "V3D metadata: ", false, "40000000000"},
  };
  for (const ErrorCase& c : cases) {
    for (const Lang lang : {Lang::Fr, Lang::En}) {
      lang_.set(lang);
      auto r = read_v3d_file(reader_fixture(c.file));
      ASSERT_FALSE(r.ok()) << c.file;
      const std::string expected = lang == Lang::En ? c.en : c.fr;
      if (c.whole) {
        EXPECT_EQ(r.error(), expected) << c.file;
      } else {
        EXPECT_TRUE(r.error().starts_with(expected)) << c.file << ": " << r.error();
        EXPECT_NE(r.error().find(c.detail), std::string::npos) << c.file << ": " << r.error();
        EXPECT_GT(r.error().size(), expected.size()) << c.file;
      }
    }
  }
}

TEST_F(V3dReader, MissingFileAndEmptyBytes) {
  lang_.set(Lang::En);
  auto r = read_v3d_file("/nonexistent/folder/session.v3d");
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().starts_with("Cannot open file: ")) << r.error();
  EXPECT_GT(r.error().size(), std::string("Cannot open file: ").size());
  lang_.set(Lang::Fr);
  EXPECT_TRUE(read_v3d_file("/nonexistent/x.v3d").error().starts_with("Ouverture impossible : "));
  EXPECT_EQ(parse_v3d_bytes({}, "x").error(), "Fichier V3D non reconnu (magic).");
}

// [SECTION] Bounded memory

// A zlib stream of `prefix` followed by `run` copies of `fill`, built by hand in one fixed
// Huffman block of 258-byte copies: about 1.6 bytes of stream per kilobyte, so a gigabyte
// costs a few megabytes to make and to hold.
std::vector<std::uint8_t> v3d_bomb_stream(const std::vector<std::uint8_t>& prefix,
                                          std::uint8_t fill, std::uint64_t run) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  std::uint32_t acc = 0;
  int bits = 0;
  const auto put = [&](std::uint32_t v, int n) {  // LSB first
    acc |= v << bits;
    bits += n;
    while (bits >= 8) {
      out.push_back(std::uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  const auto code = [&](std::uint32_t c, int n) {  // Huffman codes go MSB first
    for (int k = n - 1; k >= 0; --k) put((c >> k) & 1u, 1);
  };
  const auto literal = [&](std::uint8_t b) {
    if (b < 144)
      code(0x30u + b, 8);
    else
      code(0x190u + (b - 144u), 9);
  };
  put(1, 1);  // last block
  put(1, 2);  // fixed codes
  for (const std::uint8_t b : prefix) literal(b);
  std::uint64_t left = run;
  if (left > 0) {
    literal(fill);
    --left;
  }
  for (; left >= 258; left -= 258) {
    code(0xc5, 8);  // length 258
    code(0, 5);     // distance 1
  }
  for (; left > 0; --left) literal(fill);
  code(0, 7);  // end of block
  if (bits > 0) put(0, 8 - bits);
  // Adler-32 of the prefix, then of the run in closed form.
  constexpr std::uint64_t kMod = 65521;
  std::uint64_t a = 1, b = 0;
  for (const std::uint8_t x : prefix) {
    a = (a + x) % kMod;
    b = (b + a) % kMod;
  }
  const std::uint64_t r = run % kMod;
  const std::uint64_t triangle = (run % (2 * kMod)) * ((run + 1) % (2 * kMod)) / 2 % kMod;
  b = (b + r * a + fill * triangle) % kMod;
  a = (a + r * fill) % kMod;
  const std::uint32_t adler = std::uint32_t((b << 16) | a);
  for (int k = 3; k >= 0; --k) out.push_back(std::uint8_t(adler >> (8 * k)));
  return out;
}

void v3d_bomb_u32(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
}

// A file of one header stream declared `meta_len` long and the blobs given as (stream,
// declared length).
std::vector<std::uint8_t> v3d_bomb_file(
    const std::vector<std::uint8_t>& meta_z, std::uint64_t meta_len,
    const std::vector<std::pair<std::vector<std::uint8_t>, std::uint64_t>>& blobs) {
  std::vector<std::uint8_t> f = {'V', '3', 'D', '1'};
  v3d_bomb_u32(f, 1);
  v3d_bomb_u32(f, meta_z.size());
  v3d_bomb_u32(f, meta_len);
  f.insert(f.end(), meta_z.begin(), meta_z.end());
  v3d_bomb_u32(f, blobs.size());
  for (const auto& [z, raw_len] : blobs) {
    v3d_bomb_u32(f, z.size());
    v3d_bomb_u32(f, raw_len);
    f.insert(f.end(), z.begin(), z.end());
  }
  return f;
}

std::vector<std::uint8_t> v3d_bomb_bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Highest resident memory since the last reset, in bytes; absent where the system does not
// say (then the memory checks are skipped).
void v3d_bomb_reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
std::optional<std::uint64_t> v3d_bomb_peak() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return std::nullopt;
}
std::optional<std::uint64_t> v3d_bomb_rss() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return std::nullopt;
}

constexpr std::uint64_t kV3dBombMiB = std::uint64_t{1} << 20;

// A file of a few megabytes whose header truly inflates to a gigabyte is refused before it
// is inflated: a header that large is no session.
TEST_F(V3dReader, HeaderLargerThanTheCapIsRefused) {
  const std::uint64_t gib = 1024 * kV3dBombMiB;
  const auto file = v3d_bomb_file(v3d_bomb_stream(v3d_bomb_bytes("{"), ' ', gib - 1), gib, {});
  EXPECT_LT(file.size(), 8 * kV3dBombMiB);
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    lang_.set(lang);
    v3d_bomb_reset_peak();
    const auto before = v3d_bomb_rss();
    auto r = parse_v3d_bytes(file, "x");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), lang == Lang::En
                             ? "V3D metadata too large: 1073741824 bytes once inflated (at most "
                               "268435456)."
                             : "Méta V3D trop volumineuse : 1073741824 octets une fois "
                               "décompressée (au plus 268435456).");
    if (const auto peak = v3d_bomb_peak(); peak && before) {
      EXPECT_LT(*peak - *before, 64 * kV3dBombMiB);
    }
  }
}

// A two-value channel behind a 256 MiB blob keeps its two values and nothing more: the rest
// of the stream is checked through a small buffer. The same stream declared one byte off is
// still the size error, and a channel with its own times keeps exactly its times.
TEST_F(V3dReader, LongBlobsCostWhatTheirChannelHolds) {
  const std::string meta_json =
      R"({"format":1,"app_version":"0001","time":{"Segments":[[0,0.5,2]]},"channels":[)"
      R"({"name":"two","filter":"None","n":2,"enc":{"U8":{"scale":0.5,"offset":-1}},"time":"Shared"},)"
      R"({"name":"own","filter":"None","n":1,"enc":"F64","time":"Array"}]})";
  const auto meta_z = deflate_zlib(v3d_bomb_bytes(meta_json));
  const std::uint64_t long_len = 256 * kV3dBombMiB;
  std::vector<std::uint8_t> own(16);
  const double own_value = 42.5, own_time = 3.25;
  std::memcpy(own.data(), &own_value, 8);
  std::memcpy(own.data() + 8, &own_time, 8);
  const auto own_z = v3d_bomb_stream(own, 0, 7);  // 7 stray bytes: not a time
  const auto good =
      v3d_bomb_file(meta_z, meta_json.size(),
                    {{v3d_bomb_stream({4, 9}, 0xee, long_len - 2), long_len}, {own_z, 23}});
  v3d_bomb_reset_peak();
  const auto before = v3d_bomb_rss();
  auto r = parse_v3d_bytes(good, "x");
  const auto peak = v3d_bomb_peak();
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->dataset.channels.size(), 2u);
  EXPECT_EQ(r->dataset.channels[0].values, (std::vector<double>{1.0, 3.5}));
  EXPECT_EQ(r->dataset.channels[1].values, (std::vector<double>{42.5}));
  EXPECT_EQ(r->dataset.channels[1].time, (std::vector<double>{3.25}));
  if (peak && before) EXPECT_LT(*peak - *before, 64 * kV3dBombMiB);

  const auto off =
      v3d_bomb_file(meta_z, meta_json.size(),
                    {{v3d_bomb_stream({4, 9}, 0xee, long_len - 2), long_len + 1}, {own_z, 23}});
  auto bad = parse_v3d_bytes(off, "x");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "Taille de blob V3D incohérente.");
}

// Channels on the same segments share one expanded time base; channels on other segments
// have their own.
TEST_F(V3dReader, ChannelsOnTheSameSegmentsShareTheirTimes) {
  Dataset ds;
  ds.time = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
  Samples fast(50), slow(50);
  for (std::size_t i = 0; i < 50; ++i) {
    fast[i] = 0.1 * double(i);
    slow[i] = 0.2 * double(i);
  }
  for (const auto* t : {&fast, &slow, &fast}) {
    Channel ch;
    ch.name = "c" + std::to_string(ds.channels.size());
    ch.values = Samples(50, 1.0);
    ch.time = *t;  // separate copies in the saved session
    ds.channels.push_back(std::move(ch));
  }
  auto bytes = encode_v3d_bytes(ds, LapConfig{}, {});
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  auto r = parse_v3d_bytes(*bytes, "x");
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& chs = r->dataset.channels;
  EXPECT_TRUE(chs[0].time.shares_storage_with(chs[2].time));
  EXPECT_FALSE(chs[0].time.shares_storage_with(chs[1].time));
  EXPECT_EQ(chs[1].time->size(), 50u);
  EXPECT_NEAR((*chs[2].time)[49], 4.9, 1e-12);
}

// Every prefix of a good file fails cleanly (no crash, no partial session).
TEST_F(V3dReader, EveryTruncationFails) {
  auto bytes = read_file_bytes(reader_fixture("every_encoding"));
  ASSERT_TRUE(bytes.ok());
  for (std::size_t n = 0; n < bytes->size(); ++n) {
    auto r = parse_v3d_bytes(std::span<const std::uint8_t>(*bytes).first(n), "x", 2);
    EXPECT_FALSE(r.ok()) << n;
  }
}

}  // namespace
}  // namespace vexo
