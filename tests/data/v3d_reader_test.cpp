// Reading V3D files built byte by byte by tests/fixtures/v3d.py, independently of our writer.
#include "data/v3d_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "base/atomic_file.h"
#include "base/platform.h"
#include "testing/scoped_lang.h"
#include "windows/i18n.h"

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
      {"missing_blob", "Blob tronqué.", "Truncated blob."},
      {"blob_head_cut", "Blob tronqué.", "Truncated blob."},
      {"blob_data_cut", "Blob tronqué.", "Truncated blob."},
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
