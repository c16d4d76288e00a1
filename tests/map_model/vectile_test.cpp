/*
 * Checks decode_vector_tile in two ways: tiles read from disk are compared with the oracle's
 * reading of the same bytes, and tiles built byte by byte are compared with expectations written
 * out here. The builders nest, from varint and key up through message and packed to one_layer,
 * one_feature and one_value, which return a whole tile. parts_of copies the decoder's ranges into
 * nested vectors, the shape used by both the oracle comparison and the matchers. Error texts
 * depend on the current language, so the tests that compare them set it first and hold a
 * LanguageGuard.
 */
#include "map_model/vectile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "map_model/proto_reader.h"
#include "map_model/vectile_oracle.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

const fs::path kMvtDir = fs::path(VEXO_REALDATA_DIR) / "mvt";

// A file that can't be opened gives an empty string, not an error, so a caller that depends on the
// content has to check for that itself.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string gunzip(const std::string& packed) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format.
  EXPECT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  int rc = Z_OK;
  // The loop ends at the end of the stream or on any error. Truncated input ends it too, with
  // Z_BUF_ERROR once inflate can make no progress, and the check after the loop then reports it.
  while (rc == Z_OK) {
    char chunk[16384];
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    // avail_out is what inflate left unused, so only the bytes it wrote are appended.
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  inflateEnd(&z);
  EXPECT_EQ(rc, Z_STREAM_END);
  return out;
}

// A view into the string, which has to outlive the span.
std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

Result<VectorTile> decode(const std::string& bytes) {
  return decode_vector_tile(0, 0, as_bytes(bytes));
}

// Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so a
// language set in one test doesn't leak into the next.
struct LanguageGuard {
  Lang saved = current_language();
  ~LanguageGuard() { set_language(saved); }
};

// Wire-format writing for hand-made tiles.
std::string varint(std::uint64_t v) {
  // Seven bits a byte, lowest first, with the high bit set on all but the last: 300 becomes 0xac
  // 0x02. Zero still takes one byte.
  std::string out;
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
  return out;
}
// Field 3 with wire type 2 gives 3 * 8 + 2 = 26, the byte 0x1a. The field is widened before the
// shift so that a large number keeps its top bits.
std::string key(std::uint32_t field, std::uint32_t wire) {
  return varint((std::uint64_t{field} << 3) | wire);
}
// Strings, nested messages and packed lists share this length-delimited form, so tests can also
// pass deliberately broken bytes as the body.
std::string message(std::uint32_t field, const std::string& body) {
  return key(field, 2) + varint(body.size()) + body;
}
std::string number(std::uint32_t field, std::uint64_t v) {
  return key(field, 0) + varint(v);
}
// Takes 64-bit integers so that tests can write values beyond the 32 bits a tag or command
// normally uses.
std::string packed(std::uint32_t field, const std::vector<std::uint64_t>& values) {
  std::string body;
  for (const std::uint64_t v : values) body += varint(v);
  return message(field, body);
}
std::string one_layer(const std::string& layer_body) {
  return message(3, layer_body);
}
std::string one_feature(const std::string& feature_body) {
  return one_layer(message(2, feature_body));
}
std::string one_value(const std::string& value_body) {
  return one_layer(message(4, value_body));
}

// Goes through the layer's own accessors, so a wrong range in a feature or a part shows up as
// wrong points here.
std::vector<std::vector<TilePoint>> parts_of(const TileLayer& layer, const TileFeature& f) {
  std::vector<std::vector<TilePoint>> parts;
  for (const TilePart& part : layer.parts_of(f)) {
    const std::span<const TilePoint> points = layer.points_of(part);
    parts.emplace_back(points.begin(), points.end());
  }
  return parts;
}
// For tiles with one feature; at() throws if the layer or feature is absent, which fails the test
// instead of reading out of bounds.
std::vector<std::vector<TilePoint>> parts_of(const VectorTile& t) {
  return parts_of(t.layers.at(0), t.layers.at(0).features.at(0));
}

// Compares exactly, without a tolerance; the small whole coordinates used in these tests are exact
// as floats.
MATCHER_P2(Pt, x, y, "") {
  return arg.x == x && arg.y == y;
}

// A failed ASSERT leaves only this function, not the calling test, so a caller looping over files
// goes on to the next one. The size checks come before the loops because the indices of one side
// are used on the other.
void expect_same_layers(const std::vector<TileLayer>& got,
                        const std::vector<mvt_oracle::OracleLayer>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t l = 0; l < got.size(); ++l) {
    SCOPED_TRACE(want[l].name);
    EXPECT_EQ(got[l].name, want[l].name);
    EXPECT_EQ(got[l].extent, want[l].extent);
    EXPECT_EQ(got[l].keys, want[l].keys);
    EXPECT_EQ(got[l].values, want[l].values);
    ASSERT_EQ(got[l].features.size(), want[l].features.size());
    for (std::size_t f = 0; f < got[l].features.size(); ++f) {
      const TileFeature& g = got[l].features[f];
      const mvt_oracle::OracleFeature& w = want[l].features[f];
      ASSERT_EQ(g.geom_type, w.geom_type) << "feature " << f;
      const std::span<const TileTag> tags = got[l].tags_of(g);
      ASSERT_EQ(tags.size(), w.tags.size()) << "feature " << f;
      for (std::size_t t = 0; t < tags.size(); ++t) {
        ASSERT_EQ(tags[t].key, w.tags[t].key);
        ASSERT_EQ(tags[t].value, w.tags[t].value);
      }
      const std::vector<std::vector<TilePoint>> parts = parts_of(got[l], g);
      ASSERT_EQ(parts.size(), w.parts.size()) << "feature " << f;
      for (std::size_t p = 0; p < parts.size(); ++p) {
        ASSERT_EQ(parts[p].size(), w.parts[p].size()) << "feature " << f << " part " << p;
        for (std::size_t i = 0; i < parts[p].size(); ++i) {
          ASSERT_EQ(parts[p][i].x, w.parts[p][i].x);
          ASSERT_EQ(parts[p][i].y, w.parts[p][i].y);
        }
      }
    }
  }
}

TEST(VectorTileDecode, RealTilesMatchAProtozeroReading) {
  int tiles = 0;
  for (const char* dir : {"openmaptiles", "real-world"}) {
    for (const fs::directory_entry& e : fs::directory_iterator(kMvtDir / dir)) {
      SCOPED_TRACE(e.path().filename().string());
      std::string bytes = read_file(e.path());
      if (e.path().extension() == ".gz") bytes = gunzip(bytes);
      // Coordinates other than 0, one of them negative, show that they are passed through to the
      // tile unchanged.
      const Result<VectorTile> tile = decode_vector_tile(7, -3, as_bytes(bytes));
      ASSERT_TRUE(tile.ok()) << tile.error();
      EXPECT_EQ(tile->x, 7);
      EXPECT_EQ(tile->y, -3);
      EXPECT_FALSE(tile->layers.empty());
      expect_same_layers(tile->layers, mvt_oracle::oracle_tile(bytes));
      ++tiles;
    }
  }
  // The exact count matters because an empty directory would otherwise pass without comparing
  // anything.
  EXPECT_EQ(tiles, 14);  // two OpenMapTiles, twelve Mapbox Streets
}

TEST(VectorTileDecode, EveryFixtureValidForVersionTwoDecodesAsTheOracleReadsIt) {
  int valid = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(kMvtDir / "spec-fixtures")) {
    if (!e.is_directory()) continue;
    const std::string info = read_file(e.path() / "info.json");
    // A plain text search, so it depends on this exact spacing in info.json. A fixture written
    // differently, or without the file, is skipped silently, and only the minimum count at the end
    // guards against skipping too many.
    if (info.find("\"v2\": true") == std::string::npos) continue;
    SCOPED_TRACE(e.path().filename().string());
    const std::string bytes = read_file(e.path() / "tile.mvt");
    const Result<VectorTile> tile = decode(bytes);
    ASSERT_TRUE(tile.ok()) << tile.error();
    expect_same_layers(tile->layers, mvt_oracle::oracle_tile(bytes));
    ++valid;
  }
  EXPECT_GE(valid, 20);
}

// A MoveTo or LineTo count far beyond the integers that follow (2^61 and 2^29 points) must
// cost no more memory than the few points actually present.
TEST(VectorTileDecode, HugeCommandCountsStayInTheMemoryOfTheirBytes) {
  for (const char* id : {"051", "057", "058"}) {
    SCOPED_TRACE(id);
    const std::string bytes = read_file(kMvtDir / "spec-fixtures" / id / "tile.mvt");
    ASSERT_FALSE(bytes.empty());
    const Result<VectorTile> tile = decode(bytes);
    ASSERT_TRUE(tile.ok()) << tile.error();
    std::size_t reserved = 0;
    for (const TileLayer& l : tile->layers) {
      // Capacity is summed, not size, because a reserve made from a claimed count would leave the
      // size small and still take the memory.
      reserved += l.points.capacity() * sizeof(TilePoint) + l.parts.capacity() * sizeof(TilePart) +
                  l.tags.capacity() * sizeof(TileTag) + l.features.capacity() * sizeof(TileFeature);
    }
    // The bound grows with the input: a tile of 100 bytes may hold at most 6400 bytes in these
    // four buffers.
    EXPECT_LE(reserved, 64 * bytes.size());
  }
  // 058: a LineTo claiming 536870911 points carries two, then the list ends mid-command.
  const Result<VectorTile> t058 = decode(read_file(kMvtDir / "spec-fixtures/058/tile.mvt"));
  ASSERT_TRUE(t058.ok());
  // The cut-off LineTo discards the whole part in progress, including the points already read, so
  // no part is left.
  EXPECT_TRUE(parts_of(*t058).empty());
}

TEST(VectorTileDecode, FailuresAreWordedInTheCurrentLanguage) {
  LanguageGuard guard;
  struct Case {
    std::string bytes;
    const char* fr;
    const char* en;
  };
  // Nine 0xff bytes and 0x01 make a length of 2^64 - 1, refused as a length, whereas length 5
  // before two bytes is a truncated field. 0x1b is 27, field 3 with wire type 3. The unknown wire
  // type text is the same in both languages.
  const std::vector<Case> cases = {
      {"\x80", "varint tronqué", "truncated varint"},
      {key(1, 0) + std::string(9, '\xff') + "\x80", "varint trop long", "varint too long"},
      {key(3, 2) + std::string(9, '\xff') + "\x01", "longueur invalide", "invalid length"},
      {key(3, 2) + varint(5) + "ab", "champ tronqué", "truncated field"},
      {key(1, 1) + "abc", "dépassement", "overflow"},
      {key(1, 5) + "abc", "dépassement", "overflow"},
      {"\x1b", "wire type inconnu : 3", "wire type inconnu : 3"},
      {one_layer(key(9, 7)), "wire type inconnu : 7", "wire type inconnu : 7"},
  };
  for (const Case& c : cases) {
    // The bytes are decoded afresh for each language, so the expected text is that of the language
    // set when the decoding fails.
    set_language(Lang::Fr);
    const Result<VectorTile> fr = decode(c.bytes);
    ASSERT_FALSE(fr.ok()) << c.en;
    EXPECT_EQ(fr.error(), c.fr);
    set_language(Lang::En);
    const Result<VectorTile> en = decode(c.bytes);
    ASSERT_FALSE(en.ok()) << c.en;
    EXPECT_EQ(en.error(), c.en);
  }
}

TEST(ProtoReader, VarintsAndTheirLimits) {
  LanguageGuard guard;
  set_language(Lang::En);
  struct Case {
    std::string bytes;
    std::uint64_t value;  // when `error` is empty
    std::string error;
    // Checked on failure as well: a lone 0x80 is consumed before the end is noticed, so the
    // position is 1, while empty input leaves it at 0.
    std::uint64_t end_pos;
  };
  const std::string nine_ff(9, '\xff');
  // Nine 0xff bytes fill bits 0 to 62, and the tenth byte supplies bit 63. With 0x01 that gives
  // 2^64 - 1; with 0x02 its lowest bit is clear, which leaves 2^63 - 1.
  const std::vector<Case> cases = {
      {std::string(1, '\0'), 0, "", 1},
      {"\xac\x02", 300, "", 2},
      {nine_ff + "\x01", UINT64_MAX, "", 10},
      {nine_ff + "\x02", INT64_MAX, "", 10},   // only bit 0 of the tenth byte counts
      {nine_ff + "\x7f", UINT64_MAX, "", 10},  // its other payload bits are dropped
      {nine_ff + "\x80", 0, "varint too long", 10},
      {"\x80", 0, "truncated varint", 1},
      {"", 0, "truncated varint", 0},
  };
  for (const Case& c : cases) {
    ProtoReader r{as_bytes(c.bytes)};
    const Result<std::uint64_t> v = read_varint(r);
    if (c.error.empty()) {
      ASSERT_TRUE(v.ok()) << v.error();
      EXPECT_EQ(*v, c.value);
    } else {
      ASSERT_FALSE(v.ok());
      EXPECT_EQ(v.error(), c.error);
    }
    EXPECT_EQ(r.pos, c.end_pos);
  }

  // The literal is split because a hex escape takes every hex digit after it, and "a", "b" and "c"
  // would be read as part of \x03. The Z lies outside the three-byte field and has to stay unread,
  // hence position 4.
  const std::string field =
      "\x03"
      "abcZ";
  ProtoReader r{as_bytes(field)};
  const auto slice = read_length_delimited(r);
  ASSERT_TRUE(slice.ok());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(slice->data()), slice->size()), "abc");
  EXPECT_EQ(slice->data(), as_bytes(field).data() + 1);  // a view, not a copy
  EXPECT_EQ(r.pos, 4u);
  EXPECT_TRUE(skip_field(r, 6).error() == "wire type inconnu : 6");
}

TEST(VectorTileDecode, ByteLevelCases) {
  using Check = std::function<void(const VectorTile&)>;
  // The check runs only on a tile that decoded; failing input has its own tests.
  struct Case {
    const char* name;
    std::string bytes;
    Check check;
  };
  const auto geometry = [](std::vector<std::uint64_t> cmds) {
    return one_feature(packed(4, cmds));
  };
  // In the geometry lists 17 is a MoveTo of two points, 10 a LineTo of one, and 3 an unknown
  // command with count 0. Parameters are zigzag offsets from the cursor: 2 is +1, 4 is +2. Bytes
  // containing zeros are given an explicit length, since a plain literal would end at the first
  // zero.
  const std::vector<Case> cases = {
      {"empty body", "", [](const VectorTile& t) { EXPECT_TRUE(t.layers.empty()); }},
      {"key 0x1A is a layer with defaults", std::string("\x1a\x00", 2),
       [](const VectorTile& t) {
         ASSERT_EQ(t.layers.size(), 1u);
         EXPECT_EQ(t.layers[0].name, "");
         EXPECT_EQ(t.layers[0].extent, 4096u);
       }},
      {"extent 0 is kept", one_layer(number(5, 0)),
       [](const VectorTile& t) { EXPECT_EQ(t.layers[0].extent, 0u); }},
      {"extent keeps its low 32 bits", one_layer(number(5, (1ull << 32) + 512)),
       [](const VectorTile& t) { EXPECT_EQ(t.layers[0].extent, 512u); }},
      {"second name wins", one_layer(message(1, "a") + message(1, "water")),
       [](const VectorTile& t) { EXPECT_EQ(t.layers[0].name, "water"); }},
      {"invalid UTF-8 becomes U+FFFD",
       one_layer(message(1,
                         "a\xff"
                         "b") +
                 message(3, "\xc3")),
       [](const VectorTile& t) {
         // 0xff can't occur in UTF-8, and the key's 0xc3 is a lead byte with nothing after it;
         // each becomes one U+FFFD, the bytes ef bf bd.
         EXPECT_EQ(t.layers[0].name,
                   "a\xef\xbf\xbd"
                   "b");
         EXPECT_EQ(t.layers[0].keys, std::vector<std::string>{"\xef\xbf\xbd"});
       }},
      {"unknown fields and wire types are skipped",
       key(7, 1) + "12345678" + key(3, 0) + varint(5) +
           one_layer(number(15, 2) + key(1, 5) + "abcd" + number(5, 256) + message(9, "x")),
       [](const VectorTile& t) {
         // A known field number with the wrong wire type counts as unknown: field 3 as a varint
         // adds no layer, and field 1 as four fixed bytes doesn't set the name. The extent after
         // them is still read, so the skips have the right length.
         ASSERT_EQ(t.layers.size(), 1u);
         EXPECT_EQ(t.layers[0].extent, 256u);
         EXPECT_EQ(t.layers[0].name, "");
       }},
      {"odd tag element dropped per field", one_feature(packed(2, {1, 2, 3}) + packed(2, {4, 5})),
       [](const VectorTile& t) {
         const auto tags = t.layers[0].tags_of(t.layers[0].features[0]);
         // Pairing starts again in each field: the 3 is dropped, not joined with the 4 that opens
         // the next one.
         ASSERT_EQ(tags.size(), 2u);
         EXPECT_EQ(tags[0].key, 1u);
         EXPECT_EQ(tags[0].value, 2u);
         EXPECT_EQ(tags[1].key, 4u);
         EXPECT_EQ(tags[1].value, 5u);
       }},
      {"tags keep low 32 bits", one_feature(packed(2, {(1ull << 32) + 7, 9})),
       [](const VectorTile& t) {
         EXPECT_EQ(t.layers[0].tags_of(t.layers[0].features[0])[0].key, 7u);
       }},
      {"MoveTo then LineTo", geometry({9, 50, 34, 10, 2, 2}),
       [](const VectorTile& t) {
         EXPECT_THAT(parts_of(t),
                     ::testing::ElementsAre(::testing::ElementsAre(Pt(25, 17), Pt(26, 18))));
       }},
      {"each MoveTo starts a part", geometry({9, 2, 2, 9, 4, 4}),
       [](const VectorTile& t) {
         // The cursor carries on across parts, so the second MoveTo of +2, +2 goes from (1, 1) to
         // (3, 3).
         EXPECT_THAT(parts_of(t), ::testing::ElementsAre(::testing::ElementsAre(Pt(1, 1)),
                                                         ::testing::ElementsAre(Pt(3, 3))));
       }},
      {"multi-point MoveTo", geometry({17, 2, 2, 4, 4}),
       [](const VectorTile& t) { EXPECT_EQ(parts_of(t).size(), 2u); }},
      {"LineTo missing a parameter", geometry({10, 2}),
       [](const VectorTile& t) { EXPECT_TRUE(parts_of(t).empty()); }},
      {"LineTo before MoveTo", geometry({10, 2, 2}),
       [](const VectorTile& t) {
         // Without a MoveTo the LineTo opens a part itself, its offset counted from the origin.
         EXPECT_THAT(parts_of(t), ::testing::ElementsAre(::testing::ElementsAre(Pt(1, 1))));
       }},
      {"unknown command keeps the part", geometry({9, 2, 2, 10, 2, 2, 3, 9, 4, 4}),
       [](const VectorTile& t) {
         // The 3 ends the reading, so the MoveTo after it adds no part, but the points already
         // gathered stay.
         EXPECT_THAT(parts_of(t),
                     ::testing::ElementsAre(::testing::ElementsAre(Pt(1, 1), Pt(2, 2))));
       }},
      {"truncated command drops only the part in progress", geometry({9, 2, 2, 9, 4, 4, 18, 2}),
       [](const VectorTile& t) {
         // 18 asks for two points and only one integer follows, so the part begun at (3, 3) is
         // lost while the finished one stays.
         EXPECT_THAT(parts_of(t), ::testing::ElementsAre(::testing::ElementsAre(Pt(1, 1))));
       }},
      {"ClosePath adds nothing", geometry({9, 0, 0, 18, 2, 0, 0, 2, 15}),
       [](const VectorTile& t) {
         // The ring isn't closed by repeating its first point; three points go in and three come
         // out.
         EXPECT_THAT(parts_of(t),
                     ::testing::ElementsAre(::testing::ElementsAre(Pt(0, 0), Pt(1, 0), Pt(1, 1))));
       }},
      {"two geometry fields form one list",
       one_feature(packed(4, {9, 2}) + packed(4, {2, 10, 2, 2})),
       [](const VectorTile& t) {
         // The split falls inside the MoveTo's coordinate pair, so neither field could be
         // interpreted alone.
         EXPECT_THAT(parts_of(t),
                     ::testing::ElementsAre(::testing::ElementsAre(Pt(1, 1), Pt(2, 2))));
       }},
      {"cursor wraps in 64 bits", geometry({9, UINT64_MAX - 1, 0, 10, 2, 0}),
       [](const VectorTile& t) {
         // zigzag(2^64 - 2) = 2^63 - 1; one more step wraps to -2^63.
         EXPECT_THAT(parts_of(t), ::testing::ElementsAre(::testing::ElementsAre(
                                      Pt(static_cast<float>(INT64_MAX), 0),
                                      Pt(static_cast<float>(INT64_MIN), 0))));
       }},
      {"feature without geometry is kept", one_feature(number(3, 1)),
       [](const VectorTile& t) {
         ASSERT_EQ(t.layers[0].features.size(), 1u);
         EXPECT_TRUE(parts_of(t).empty());
         EXPECT_EQ(t.layers[0].features[0].geom_type, 1u);
       }},
      {"type 258 is a line string", one_feature(number(3, 258) + number(1, 99)),
       [](const VectorTile& t) { EXPECT_EQ(t.layers[0].features[0].geom_type, 2u); }},
      {"every value type as text",
       one_layer(message(4, message(1, "asphalt")) +
                 message(4, key(2, 5) + std::string("\x00\x00\xc0\x3f", 4)) +
                 message(4, key(3, 1) + std::string("\x9a\x99\x99\x99\x99\x99\xb9\x3f", 8)) +
                 message(4, number(4, static_cast<std::uint64_t>(-5))) +
                 message(4, number(5, UINT64_MAX)) + message(4, number(6, 3)) +
                 message(4, number(7, 0)) + message(4, number(7, 42)) +
                 message(4, message(1, "x") + number(4, 12)) + message(4, number(9, 1)) +
                 message(4, "")),
       [](const VectorTile& t) {
         // The sint64 written as 3 is zigzag for -2, and any nonzero bool, here 42, is "true".
         // When a value holds several fields the last one wins, so "x" followed by 12 gives "12".
         // An unknown field and an empty message both give empty text, and they keep their places
         // so that tag indices still match.
         EXPECT_EQ(t.layers[0].values,
                   (std::vector<std::string>{"asphalt", "1.5", "0.1", "-5", "18446744073709551615",
                                             "-2", "false", "true", "12", "", ""}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<VectorTile> tile = decode(c.bytes);
    ASSERT_TRUE(tile.ok()) << tile.error();
    // An ASSERT failing inside a check leaves only that lambda, so the remaining cases still run.
    c.check(*tile);
  }
}

// The features of a layer share its buffers; each must see only its own parts and tags,
// even when one drops a part in progress or makes its parts again from a second field.
TEST(VectorTileDecode, FeaturesKeepTheirOwnRangesOfTheLayerBuffers) {
  using ::testing::ElementsAre;
  // The first feature ends in a truncated LineTo, the second has its tags between two geometry
  // fields, the third has neither list, and the fourth puts its tags first. Between them they
  // cover both orders of filling the shared buffers, with an empty range in the middle.
  const std::string bytes =
      one_layer(message(2, packed(4, {9, 2, 2, 9, 4, 4, 18, 2}) + packed(2, {1, 2})) +
                message(2, packed(4, {9, 2}) + packed(2, {3, 4}) + packed(4, {2, 10, 2, 2})) +
                message(2, number(3, 1)) + message(2, packed(2, {5, 6}) + packed(4, {9, 6, 6})));
  const Result<VectorTile> tile = decode(bytes);
  ASSERT_TRUE(tile.ok()) << tile.error();
  const TileLayer& l = tile->layers.at(0);
  ASSERT_EQ(l.features.size(), 4u);
  EXPECT_THAT(parts_of(l, l.features[0]), ElementsAre(ElementsAre(Pt(1, 1))));
  EXPECT_THAT(parts_of(l, l.features[1]), ElementsAre(ElementsAre(Pt(1, 1), Pt(2, 2))));
  EXPECT_TRUE(parts_of(l, l.features[2]).empty());
  // The cursor starts from the origin in each feature: 6, 6 gives (3, 3), not an offset from the
  // (2, 2) where the second feature ended.
  EXPECT_THAT(parts_of(l, l.features[3]), ElementsAre(ElementsAre(Pt(3, 3))));
  const std::vector<std::vector<std::uint32_t>> want_tags = {{1, 2}, {3, 4}, {}, {5, 6}};
  for (std::size_t f = 0; f < want_tags.size(); ++f) {
    std::vector<std::uint32_t> got;
    for (const TileTag& tag : l.tags_of(l.features[f])) {
      got.push_back(tag.key);
      got.push_back(tag.value);
    }
    EXPECT_EQ(got, want_tags[f]) << "feature " << f;
  }
}

// A feature may split its command list over any number of geometry fields; a tile of many
// tiny ones (a few bytes each, well within the size a server may send) decodes as one list
// rather than rereading every earlier field for each new one.
TEST(VectorTileDecode, ManyGeometryFieldsFormOneListInOnePass) {
  // Each field takes five bytes, one for the key, one for the length and three integers, so the
  // feature is 1,000,000 bytes long. No time is measured: rereading earlier fields would mean
  // about 2 * 10^10 field reads and show only as a very slow run.
  constexpr std::size_t kFields = 200'000;
  std::string feature;
  for (std::size_t i = 0; i < kFields; ++i) feature += packed(4, {9, 2, 2});  // MoveTo (+1, +1)
  const std::string bytes = one_layer(message(2, feature) + message(2, packed(4, {9, 4, 4})));
  // Keeps the input under the decoder's size limit, so that a failure below points at the geometry
  // and not at the size.
  ASSERT_LE(bytes.size(), kMaxVectorTileBytes);
  const Result<VectorTile> tile = decode(bytes);
  ASSERT_TRUE(tile.ok()) << tile.error();
  const TileLayer& l = tile->layers.at(0);
  ASSERT_EQ(l.features.size(), 2u);
  const std::vector<std::vector<TilePoint>> parts = parts_of(l, l.features[0]);
  ASSERT_EQ(parts.size(), kFields);
  EXPECT_THAT(parts.front(), ::testing::ElementsAre(Pt(1, 1)));
  // Each field moves the cursor by one, so the last point equals the field count; 200,000 is below
  // 2^24 and therefore exact as a float.
  EXPECT_THAT(parts.back(), ::testing::ElementsAre(Pt(kFields, kFields)));
  EXPECT_THAT(parts_of(l, l.features[1]), ::testing::ElementsAre(::testing::ElementsAre(Pt(2, 2))));
}

TEST(VectorTileDecode, AMalformedPartFailsTheWholeTile) {
  LanguageGuard guard;
  set_language(Lang::En);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // The geometry case pairs with the tolerated ones above: a command list that stops early is
  // accepted, but its integers must still parse, so the cut varint fails the tile even after
  // command 3 has ended the drawing. In the last case 0x1a 0x05 announces a second layer of five
  // bytes with none following, and the complete "water" layer isn't returned either.
  const std::vector<Case> cases = {
      {"float value with 3 bytes left", one_value(key(2, 5) + "abc"), "overflow"},
      {"double value with 7 bytes left", one_value(key(3, 1) + "abcdefg"), "overflow"},
      {"truncated varint inside packed geometry, after a stop command",
       one_feature(message(4, varint(3) + "\x80")), "truncated varint"},
      {"truncated varint inside packed tags", one_feature(message(2, "\x01\x80")),
       "truncated varint"},
      {"feature field runs past its layer", one_layer(key(2, 2) + varint(9) + "ab"),
       "truncated field"},
      {"a bad second layer drops the good first one", one_layer(message(1, "water")) + "\x1a\x05",
       "truncated field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<VectorTile> tile = decode(c.bytes);
    ASSERT_FALSE(tile.ok());
    EXPECT_EQ(tile.error(), c.error);
  }
}

}  // namespace
}  // namespace vexo
