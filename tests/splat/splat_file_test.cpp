/*
 * Feeds .ply and .splat files to load_splat_file and checks what comes back: positions, six-value
 * covariances, RGBA bytes, the count in the source file, or the exact error text. Real captures
 * are compared with text dumps that read_decoded parses, while the other inputs are built in
 * memory from ply_header, zero_rows and floats_bytes and saved through the fixture's write before
 * loading. The expected messages are literal strings, so the fixture selects English before each
 * test. One test calls covariance_from_scale_rotation directly to pin down the axis and quaternion
 * order that the loaded covariances depend on.
 */
#include "splat/splat_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "splat/splat_covariance.h"
#include "testing/temp_dir.h"

namespace vexo::splat {
namespace {

const std::filesystem::path kSplatRealDir = std::filesystem::path(VEXO_REALDATA_DIR) / "splat";
const std::filesystem::path kSplatDecodeDir =
    std::filesystem::path(VEXO_FIXTURES_DIR) / "splat_decode";

class SplatFileTest : public ::testing::Test {
 protected:
  // The language outlives a single test, so it is set on entry and put to French on exit; without
  // the first call the English texts below would depend on what ran before.
  void SetUp() override { set_language(Lang::En); }
  void TearDown() override { set_language(Lang::Fr); }

  // Binary mode keeps line feeds and raw floats byte for byte on every platform. The temporary
  // stream closes at the end of its statement, so the file is complete when the path is returned,
  // and writing a name again replaces the old content.
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    const auto p = dir_.path() / name;
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return p;
  }

  TempDir dir_{"vexo_splat"};
};

// The splats as the independent decoder wrote them.
struct DecodedSplats {
  std::vector<std::array<float, 3>> positions;
  // Upper triangle in the order xx, xy, xz, yy, yz, zz, so the variances sit at 0, 3 and 5. The
  // loader's covariances use the same order.
  std::vector<std::array<float, 6>> covariances;
  std::vector<std::array<int, 4>> colours;
};

// The dump is whitespace-separated text: the splat count, then 13 numbers per splat (3 position, 6
// covariance, 4 colour). Colours are read as int because extracting into a byte type would take
// one character instead of a number.
DecodedSplats read_decoded(const std::string& name) {
  std::ifstream in(kSplatDecodeDir / (name + ".txt"));
  std::size_t n = 0;
  in >> n;
  DecodedSplats d;
  for (std::size_t i = 0; i < n && in; ++i) {
    std::array<float, 3> p{};
    std::array<float, 6> c{};
    std::array<int, 4> k{};
    for (auto& v : p) in >> v;
    for (auto& v : c) in >> v;
    for (auto& v : k) in >> v;
    d.positions.push_back(p);
    d.covariances.push_back(c);
    d.colours.push_back(k);
  }
  EXPECT_EQ(d.positions.size(), n) << name;
  return d;
}

TEST_F(SplatFileTest, RealCapturesMatchTheIndependentDecode) {
  struct Case {
    const char* name;
    std::uint64_t count;
  };
  // The cvlab-epfl capture has 62 properties per vertex and 14,029 bytes after its rows; the
  // PlayCanvas one lists its properties in another order and has no normals.
  for (const Case& c :
       {Case{"cvlab-epfl_pc_short.ply", 100},
        Case{"metalsplatter_test-splat.3-points-from-train.ply", 3},
        Case{"metalsplatter_test-splat.3-points-from-train.splat", 3},
        Case{"playcanvas_playbot_lod3_sh0.ply", 31000}, Case{"splat-transform_minimal.splat", 4}}) {
    SCOPED_TRACE(c.name);
    // A limit of 0 keeps every splat, which is why positions.size() must equal the full count,
    // even for the 31,000 splats of the PlayCanvas file.
    auto cloud = load_splat_file(kSplatRealDir / c.name, 0);
    ASSERT_TRUE(cloud.ok()) << cloud.error();
    const DecodedSplats want = read_decoded(c.name);
    EXPECT_EQ(cloud->source_count, c.count);
    ASSERT_EQ(cloud->positions.size(), c.count);
    // This has to stop the test before the loop indexes the dump. A dump that cannot be opened
    // leaves the count at 0, which satisfies read_decoded's own check and is only caught here.
    ASSERT_EQ(want.positions.size(), c.count);
    EXPECT_EQ(cloud->covariances.size(), c.count);
    EXPECT_EQ(cloud->colours.size(), c.count);
    EXPECT_EQ(cloud->path, kSplatRealDir / c.name);
    for (std::size_t i = 0; i < c.count; ++i) {
      // Positions are compared exactly, since they are stored as floats and need no arithmetic;
      // covariances are computed and get a tolerance.
      EXPECT_EQ(cloud->positions[i], want.positions[i]) << i;
      for (int k = 0; k < 4; ++k) EXPECT_EQ(int(cloud->colours[i][k]), want.colours[i][k]) << i;
      // The tolerance follows the splat's largest variance. Off-diagonal terms can be close to
      // zero, where a tolerance relative to the term itself would reject plain rounding.
      const float scale =
          std::max({std::abs(want.covariances[i][0]), std::abs(want.covariances[i][3]),
                    std::abs(want.covariances[i][5])});
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(cloud->covariances[i][k], want.covariances[i][k], 1e-5f * scale)
            << i << " " << k;
    }
  }
}

TEST_F(SplatFileTest, BothFormsOfTheSameCaptureGiveTheSameSplats) {
  auto ply = load_splat_file(kSplatRealDir / "metalsplatter_test-splat.3-points-from-train.ply", 0);
  auto dot =
      load_splat_file(kSplatRealDir / "metalsplatter_test-splat.3-points-from-train.splat", 0);
  ASSERT_TRUE(ply.ok() && dot.ok());
  ASSERT_EQ(ply->positions.size(), dot->positions.size());
  for (std::size_t i = 0; i < ply->positions.size(); ++i) {
    EXPECT_EQ(ply->positions[i], dot->positions[i]);
    // One step of slack per channel: the .splat stores finished bytes, while the .ply colours are
    // computed from coefficients during loading.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(ply->colours[i][k], dot->colours[i][k], 1) << i;
    // The .splat form keeps its rotation in bytes: a few percent of the splat's extent.
    const float extent =
        std::max({ply->covariances[i][0], ply->covariances[i][3], ply->covariances[i][5]});
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(ply->covariances[i][k], dot->covariances[i][k], 0.02f * extent) << i << " " << k;
  }
  // Each splat here has scale 0.1 on all axes, so its covariance is 0.1² = 0.01 times the identity
  // whatever its rotation is.
  auto minimal = load_splat_file(kSplatRealDir / "splat-transform_minimal.splat", 0);
  ASSERT_TRUE(minimal.ok());
  for (const auto& c : minimal->covariances) {
    const std::array<float, 6> want{0.01f, 0, 0, 0.01f, 0, 0.01f};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(c[k], want[k], 1e-7f);
  }
}

// Copies the floats in the host's byte order, which must be little-endian to agree with the format
// line that ply_header writes.
std::string floats_bytes(const std::vector<float>& values) {
  std::string out(values.size() * 4, '\0');
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

// Fourteen floats, so a row is 56 bytes. The order matters: hand-built rows list their values in
// this sequence.
const char* const kSplatProps[] = {"x",      "y",       "z",       "f_dc_0",  "f_dc_1",
                                   "f_dc_2", "opacity", "scale_0", "scale_1", "scale_2",
                                   "rot_0",  "rot_1",   "rot_2",   "rot_3"};

// A header with the given vertex line and extra lines, then every 3DGS property but `drop`.
std::string ply_header(const std::string& vertex_line, const std::string& extra = "",
                       const std::string& drop = "") {
  // The extra lines land between the vertex line and the float properties, so a property given
  // there belongs to the vertex element and comes first in it.
  std::string h = "ply\nformat binary_little_endian 1.0\n" + vertex_line + "\n" + extra;
  // The comparison is with a std::string and therefore by content; the default empty drop matches
  // no name and keeps all fourteen.
  for (const char* p : kSplatProps)
    if (p != drop) h += std::string("property float ") + p + "\n";
  return h + "end_header\n";
}

// 14 floats of 4 bytes per row, which fits only headers that keep every property and add no
// further per-row data.
std::string zero_rows(std::size_t rows) {
  return std::string(rows * 14 * 4, '\0');
}

TEST_F(SplatFileTest, SmallFilesReadOrFailWithTheirOwnText) {
  struct Case {
    const char* label;
    const char* name;
    std::string bytes;
    std::string error;  // empty: read, with `count` splats
    std::uint64_t count = 0;
  };
  // A .splat record is 32 bytes with the rotation in the last four, where byte 128 stands for a
  // component of 0.
  std::string rot128(32, '\0');
  std::memset(rot128.data() + 28, 128, 4);
  // "end_header" at 65,526 ends at the last byte searched; one byte later it is not found.
  const auto padded = [](std::size_t end_header_at) {
    std::string h = "ply\nformat binary_little_endian 1.0\nelement vertex 0\n";
    for (const char* p : kSplatProps) h += std::string("property float ") + p + "\n";
    h += "comment ";
    // The subtraction leaves room for the line feed, so end_header starts exactly at the requested
    // offset, which must lie beyond the text built so far. From 65,526 its ten characters fill up
    // to offset 65,535; the line feed after it falls at 65,536 and the file must still read.
    h += std::string(end_header_at - h.size() - 1, 'a') + "\n";
    return h + "end_header\n";
  };
  // 18446744073709551616 is 2^64, one more than a 64-bit count can hold, so parsing fails.
  // 18446744073709551615 parses, but the size check must not wrap: modulo 2^64, that count times
  // 56 plus a header of H bytes is H - 56, less than the real file size. The row cut short has 111
  // of its 112 bytes.
  const std::vector<Case> cases = {
      {"empty .splat", "a.splat", "", "Invalid .splat file (size not a multiple of 32)."},
      {"33-byte .splat", "a.splat", std::string(33, '\0'),
       "Invalid .splat file (size not a multiple of 32)."},
      {"one record, zero rotation", "a.splat", rot128, "", 1},
      {"no vertices", "a.ply", ply_header("element vertex 0"), "", 0},
      {"upper-case extension", "SCENE.PLY", ply_header("element vertex 1") + zero_rows(1), "", 1},
      {"no extension", "scene", ply_header("element vertex 0"),
       "Unsupported format (expected a 3DGS .ply or a .splat)."},
      {"other extension", "scene.obj", "",
       "Unsupported format (expected a 3DGS .ply or a .splat)."},
      {"uchar property", "a.ply", ply_header("element vertex 0", "property uchar red\n"),
       "PLY: property red of type uchar (float expected)."},
      {"count -5", "a.ply", ply_header("element vertex -5"), "PLY: vertex count."},
      {"count +5", "a.ply", ply_header("element vertex +5") + zero_rows(5), "", 5},
      {"count +", "a.ply", ply_header("element vertex +"), "PLY: vertex count."},
      {"count overflow", "a.ply", ply_header("element vertex 18446744073709551616"),
       "PLY: vertex count."},
      // Two tokens: another element line, so the properties that follow are not the vertex's.
      {"count missing", "a.ply", ply_header("element vertex"), "PLY: x/y/z properties missing."},
      {"list property not in the stride", "a.ply",
       ply_header("element vertex 1", "property list uchar int vertex_indices\n") + zero_rows(1),
       "", 1},
      {"end_header at 65,526", "a.ply", padded(65526), "", 0},
      {"end_header at 65,527", "a.ply", padded(65527), "PLY: header has no end_header."},
      {"short file", "a.ply", "ply", "PLY: header has no end_header."},
      {"no line feed after end_header", "a.ply", "ply\nend_header", "PLY: truncated header."},
      {"not PLY", "a.ply", "xply\nend_header\n", "Not a PLY file."},
      {"big-endian", "a.ply", "ply\nformat binary_big_endian 1.0\nend_header\n",
       "PLY: only little-endian binary is supported."},
      {"no f_dc", "a.ply", ply_header("element vertex 0", "", "f_dc_1"),
       "PLY: not a 3DGS model (f_dc_* missing)."},
      {"no scale", "a.ply", ply_header("element vertex 0", "", "scale_2"),
       "PLY: opacity/scales missing."},
      {"no rotation", "a.ply", ply_header("element vertex 0", "", "rot_0"),
       "PLY: rotation missing."},
      {"rows cut short", "a.ply", ply_header("element vertex 2") + zero_rows(2).substr(1),
       "PLY: truncated data."},
      {"count beyond any body", "a.ply",
       ply_header("element vertex 18446744073709551615") + zero_rows(1), "PLY: truncated data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto cloud = load_splat_file(write(c.name, c.bytes), 0);
    // The result's splats may be read only after success, hence the continue. A failed ASSERT
    // leaves the whole test, so the cases after it do not run.
    if (!c.error.empty()) {
      ASSERT_FALSE(cloud.ok());
      EXPECT_EQ(cloud.error(), c.error);
      continue;
    }
    ASSERT_TRUE(cloud.ok()) << cloud.error();
    EXPECT_EQ(cloud->source_count, c.count);
    EXPECT_EQ(cloud->positions.size(), c.count);
    EXPECT_EQ(cloud->covariances.size(), c.count);
    EXPECT_EQ(cloud->colours.size(), c.count);
  }
}

TEST_F(SplatFileTest, ZeroRotationKeepsTheSplatWithNanCovariance) {
  std::string rec(32, '\0');
  // Bytes 24 to 27 are the colour. They are set to a recognisable value to show that the splat
  // itself survives its unusable rotation.
  std::memset(rec.data() + 24, 200, 4);
  std::memset(rec.data() + 28, 128, 4);
  auto cloud = load_splat_file(write("z.splat", rec), 0);
  ASSERT_TRUE(cloud.ok());
  ASSERT_EQ(cloud->colours.size(), 1u);
  EXPECT_EQ(cloud->colours[0], (std::array<std::uint8_t, 4>{200, 200, 200, 200}));
  // Normalising a zero quaternion divides 0 by 0, and NaN times the zero scales is still NaN, so
  // it reaches all six terms. isnan is needed because NaN compares unequal even to itself.
  for (const float v : cloud->covariances[0]) EXPECT_TRUE(std::isnan(v));
}

TEST_F(SplatFileTest, ColoursClampThenTruncate) {
  // Rows: f_dc_0, opacity; the rest zero with a unit rotation.
  struct Row {
    float dc0, opacity;
    std::array<int, 4> rgba;
  };
  // Zero inputs map to the middle of the range: 0.5 × 255 = 127.5, cut to 127 where rounding would
  // give 128. Huge values must be clamped before the conversion to a byte, and NaN must end as 0,
  // since converting an out-of-range or NaN float to an integer is undefined in C++.
  const std::vector<Row> rows = {{0.0f, 0.0f, {127, 127, 127, 127}},
                                 {1e30f, 1e30f, {255, 127, 127, 255}},
                                 {-1e30f, -1e30f, {0, 127, 127, 0}},
                                 {NAN, NAN, {0, 127, 127, 0}}};
  std::string body;
  for (const Row& r : rows)
    body += floats_bytes({1, 2, 3, r.dc0, 0, 0, r.opacity, 0, 0, 0, 1, 0, 0, 0});
  auto cloud = load_splat_file(write("c.ply", ply_header("element vertex 4") + body), 0);
  ASSERT_TRUE(cloud.ok()) << cloud.error();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(int(cloud->colours[i][k]), rows[i].rgba[k]) << i;
    EXPECT_EQ(cloud->positions[i], (std::array<float, 3>{1, 2, 3}));
    // Scales e^0 = 1 and no rotation: the identity.
    EXPECT_EQ(cloud->covariances[i], (std::array<float, 6>{1, 0, 0, 1, 0, 1}));
  }
}

TEST(SplatCovariance, RotatesTheScaledAxes) {
  // A quarter turn about z, unnormalised: x's scale moves onto y.
  const auto c = covariance_from_scale_rotation({2, 3, 5}, {2, 0, 0, 2});
  // The quaternion is w first: (2, 0, 0, 2) normalises to (0.707, 0, 0, 0.707), 90 degrees about
  // z. The variances 4, 9 and 25 then end as xx = 9, yy = 4, zz = 25. Read with w last, it would
  // turn about x and give 4, 25, 9.
  const std::array<float, 6> want{9, 0, 0, 4, 0, 25};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(c[k], want[k], 1e-5f) << k;
}

TEST_F(SplatFileTest, LargeCapturesAreThinnedToEveryKthSplat) {
  // 5,000,001 records, sparse on disk: only the ones looked at carry a position.
  const auto path = dir_.path() / "big.splat";
  const std::uint64_t n = 5'000'001;
  {
    std::ofstream out(path, std::ios::binary);
    // Records 0, 3 and n - 3 are multiples of 3 and should be kept; n - 2 is a neighbour that must
    // not appear as the last one. All these indices are below 2^24, so a float holds them exactly.
    for (const std::uint64_t i : {std::uint64_t(0), std::uint64_t(3), n - 3, n - 2}) {
      const float x = float(i);
      out.seekp(std::streamoff(i * 32));
      out.write(reinterpret_cast<const char*>(&x), 4);
    }
  }
  // The stream's block has ended, so its data is flushed before the size changes. The extension
  // fills the gap with zeros and makes the size a multiple of 32, which the loader requires.
  std::filesystem::resize_file(path, n * 32);
  auto thinned = load_splat_file(path, 2'500'000);
  ASSERT_TRUE(thinned.ok()) << thinned.error();
  EXPECT_EQ(thinned->source_count, n);
  // A step of 2 would keep 2,500,001 splats, one over the limit, so the step is 3. That keeps
  // indices 0, 3, ... 4,999,998, which is 1,666,667 splats, the last being n - 3.
  ASSERT_EQ(thinned->positions.size(), 1'666'667u);
  EXPECT_EQ(thinned->positions[1][0], 3.0f);
  EXPECT_EQ(thinned->positions.back()[0], float(n - 3));
}

TEST_F(SplatFileTest, ErrorsFollowTheLanguage) {
  auto missing = load_splat_file(dir_.path() / "absent.ply", 0);
  ASSERT_FALSE(missing.ok());
  // rfind with position 0 matches only at the start, so this is a prefix test that leaves the rest
  // of the message open.
  EXPECT_EQ(missing.error().rfind("Cannot open file: ", 0), 0u) << missing.error();
  // Switching in the middle of the test shows that the text follows the language in force when the
  // load fails.
  set_language(Lang::Fr);
  auto bad =
      load_splat_file(write("p.ply", ply_header("element vertex 0", "property int red\n")), 0);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "PLY : propriété red de type int (float attendu).");
  missing = load_splat_file(dir_.path() / "absent.splat", 0);
  EXPECT_EQ(missing.error().rfind("Ouverture impossible : ", 0), 0u) << missing.error();
}

}  // namespace
}  // namespace vexo::splat
