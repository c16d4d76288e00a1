// The vector ground texture against a local MapTiler stand-in: which tiles are asked for
// and how, the failure policy and its texts, where decoded geometry lands, the styling
// rules and widths, and the real OpenMapTiles tile's water.
#include "map_model/vector_ground.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "i18n/i18n.h"
#include "net/https_client.h"
#include "net/local_http_server.h"

namespace vexo {
namespace {

using Rgb = std::array<int, 3>;
constexpr Rgb kVgBase{236, 233, 225};
constexpr Rgb kVgWater{166, 199, 232};

class VectorGround : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ =
        new testing::LocalHttpServer(VEXO_SOURCE_DIR "/tests/map_model/vector_ground_server.py",
                                     {VEXO_FIXTURES_DIR "/vector_ground", VEXO_REALDATA_DIR
                                      "/mvt/openmaptiles/maplibre-tile-spec_omt_13_4267_5468.mvt"});
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(server_->running());
    set_language(Lang::En);
    seen_ = requests().size();
  }
  void TearDown() override { set_language(Lang::Fr); }

  static std::string base(const std::string& mode) { return server_->url("/" + mode); }

  static std::vector<std::string> requests() {
    Result<HttpReply> reply = https_get(HttpRequest{.url = server_->url("/requests")});
    std::vector<std::string> out;
    if (!reply) return out;
    std::istringstream in(std::string(reply->body.begin(), reply->body.end()));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // The tile paths asked for since the test began, without the mode prefix.
  std::vector<std::string> new_requests() const {
    std::vector<std::string> all = requests();
    std::vector<std::string> out;
    for (std::size_t i = seen_; i < all.size(); ++i) {
      out.push_back(all[i].substr(all[i].find("/tiles/v3/")));
    }
    return out;
  }

  static inline testing::LocalHttpServer* server_ = nullptr;
  std::size_t seen_ = 0;
};

Rgb vg_pixel(const std::vector<std::uint8_t>& px, std::size_t side, std::size_t c, std::size_t r) {
  const std::size_t i = (r * side + c) * 4;
  return {px[i], px[i + 1], px[i + 2]};
}

// Columns of `colour` in one row, from `from` to `to` (included).
int vg_run(const std::vector<std::uint8_t>& px, std::size_t side, std::size_t row, std::size_t from,
           std::size_t to, const Rgb& colour) {
  int n = 0;
  for (std::size_t c = from; c <= to; ++c) n += vg_pixel(px, side, c, row) == colour;
  return n;
}

TEST_F(VectorGround, AsksForTheTilesRowByRowWithTheKeyTrimmedAndEncoded) {
  const auto empty =
      render_vector_ground({100, 200, 14, 3, 256, 1.0}, " AbC123xyz\t", base("all/empty"));
  ASSERT_TRUE(empty) << empty.error();
  std::vector<std::string> expected;
  for (int y = 200; y <= 202; ++y) {
    for (int x = 100; x <= 102; ++x) {
      expected.push_back("/tiles/v3/14/" + std::to_string(x) + "/" + std::to_string(y) +
                         ".pbf?key=AbC123xyz");
    }
  }
  EXPECT_EQ(new_requests(), expected);
  // Empty bodies are tiles without layers: the texture is the base colour, alpha 255.
  ASSERT_EQ(empty->size(), 768u * 768u * 4u);
  for (std::size_t i = 0; i < empty->size(); i += 4) {
    ASSERT_EQ(vg_pixel(*empty, 768, (i / 4) % 768, i / 4 / 768), kVgBase) << i;
    ASSERT_EQ((*empty)[i + 3], 255);
  }

  // Column -1 is skipped; anything outside the URL's safe characters is percent-encoded.
  seen_ = requests().size();
  ASSERT_TRUE(render_vector_ground({-1, 0, 2, 3, 256, 1.0}, "a+b/é&k=1", base("all/empty")));
  EXPECT_EQ(new_requests(),
            (std::vector<std::string>{"/tiles/v3/2/0/0.pbf?key=a%2Bb%2F%C3%A9%26k%3D1",
                                      "/tiles/v3/2/1/0.pbf?key=a%2Bb%2F%C3%A9%26k%3D1",
                                      "/tiles/v3/2/0/1.pbf?key=a%2Bb%2F%C3%A9%26k%3D1",
                                      "/tiles/v3/2/1/1.pbf?key=a%2Bb%2F%C3%A9%26k%3D1",
                                      "/tiles/v3/2/0/2.pbf?key=a%2Bb%2F%C3%A9%26k%3D1",
                                      "/tiles/v3/2/1/2.pbf?key=a%2Bb%2F%C3%A9%26k%3D1"}));

  // Above zoom 14 one vector tile covers the whole 3 × 3 area.
  seen_ = requests().size();
  ASSERT_TRUE(render_vector_ground({1000, 2000, 16, 3, 256, 1.0}, "k", base("all/empty")));
  EXPECT_EQ(new_requests(), (std::vector<std::string>{"/tiles/v3/14/250/500.pbf?key=k"}));
}

TEST_F(VectorGround, FailsWithoutRequestsForAMissingKeyOrAnAreaOffTheMap) {
  struct Case {
    VectorGroundArea area;
    std::string key, en, fr;
  };
  const std::vector<Case> cases = {
      {{100, 200, 14, 3, 256, 1.0},
       " \t\u3000",
       "MapTiler key required (3D view's 🔑 button)",
       "clé MapTiler requise (bouton 🔑 de la Vue 3D)"},
      {{16384, 0, 14, 3, 256, 1.0}, "k", "no vector tile", "aucune tuile vectorielle"},
      {{-9, -9, 3, 3, 256, 1.0}, "k", "no vector tile", "aucune tuile vectorielle"},
      {{0, 0, 14, 3, 100000, 1.0}, "k", "invalid ground area", "zone de sol invalide"},
      {{0, 0, 14, 0, 256, 1.0}, "k", "invalid ground area", "zone de sol invalide"},
  };
  for (const Case& c : cases) {
    for (const bool english : {true, false}) {
      set_language(english ? Lang::En : Lang::Fr);
      const auto out = render_vector_ground(c.area, c.key, base("all/style"));
      ASSERT_FALSE(out);
      EXPECT_EQ(out.error(), english ? c.en : c.fr);
    }
  }
  EXPECT_TRUE(new_requests().empty());
}

TEST_F(VectorGround, KeepsGoingPastFailedTilesAndEndsAtARefusedKey) {
  struct Case {
    std::string mode;
    std::string en;  // whole text, or its start when `prefix`
    std::string fr;
    bool prefix;
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {"nth403/style", "HTTP 403 — invalid MapTiler key?", "HTTP 403 — clé MapTiler invalide ?",
       false, 3},
      {"status/401", "HTTP 401 — invalid MapTiler key?", "HTTP 401 — clé MapTiler invalide ?",
       false, 1},
      {"status/500", "tuile vectorielle : HTTP 500", "tuile vectorielle : HTTP 500", false, 9},
      {"status/404", "tuile vectorielle : HTTP 404", "tuile vectorielle : HTTP 404", false, 9},
      {"gzipraw/-", "MVT decoding: gzip-compressed tile not decoded by the transport",
       "décodage MVT : tuile compressée (gzip) non décodée par le transport", false, 9},
      {"garbage/-", "MVT decoding: ", "décodage MVT : ", true, 9},
      // Over the 8 MiB inflated cap: the client's transport failure.
      {"huge/-", "network: ", "réseau : ", true, 9},
  };
  const std::string key = "SeCrEtKeY0123";
  for (const Case& c : cases) {
    for (const bool english : {true, false}) {
      set_language(english ? Lang::En : Lang::Fr);
      seen_ = requests().size();
      // The mode's own tag, so the server counts this call's requests alone.
      const std::string mode = c.mode + (english ? ".en" : ".fr");
      const auto out = render_vector_ground({100, 200, 14, 3, 256, 1.0}, key, base(mode));
      ASSERT_FALSE(out) << c.mode;
      const std::string& want = english ? c.en : c.fr;
      if (c.prefix) {
        EXPECT_EQ(out.error().substr(0, want.size()), want) << c.mode << ": " << out.error();
      } else {
        EXPECT_EQ(out.error(), want) << c.mode;
      }
      EXPECT_EQ(out.error().find(key), std::string::npos) << c.mode;
      EXPECT_EQ(new_requests().size(), c.requests) << c.mode;
    }
  }
  // No server at all: the client's text, without the address or the key.
  set_language(Lang::En);
  const auto closed =
      render_vector_ground({100, 200, 14, 1, 256, 1.0}, key, "http://127.0.0.1:1/x");
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().rfind("network: ", 0), 0u) << closed.error();
  EXPECT_EQ(closed.error().find(key), std::string::npos);
  // One failed tile among good ones leaves a texture and no message.
  const auto partly =
      render_vector_ground({100, 200, 14, 3, 256, 1.0}, key, base("first500/style.x"));
  ASSERT_TRUE(partly) << partly.error();
}

TEST_F(VectorGround, ScalesTilesDecodedBelowTheAreasZoom) {
  // Zoom 16: tile (14, 250, 500) scaled by 4, so its (1024, 1024) lands at pixel 256 and its
  // centre at 512; the texture shows the tile's top-left three quarters.
  const auto out = render_vector_ground({1000, 2000, 16, 3, 256, 1.0}, "k", base("all/corner"));
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(vg_pixel(*out, 768, 0, 0), kVgWater);
  EXPECT_EQ(vg_pixel(*out, 768, 255, 255), kVgWater);
  EXPECT_EQ(vg_pixel(*out, 768, 256, 100), kVgBase);
  EXPECT_EQ(vg_pixel(*out, 768, 511, 511), kVgBase);
  const Rgb wood{173, 209, 162};
  EXPECT_EQ(vg_pixel(*out, 768, 512, 512), wood);
  EXPECT_EQ(vg_pixel(*out, 768, 767, 767), wood);
  EXPECT_EQ(vg_pixel(*out, 768, 767, 511), kVgBase);
}

TEST_F(VectorGround, PaintsEachLayerByItsTableAndPassOrder) {
  const auto out =
      render_vector_ground({100, 200, 14, 3, 256, 0.5}, "k", base("one/style.100.200"));
  ASSERT_TRUE(out) << out.error();
  const auto at = [&](std::size_t c, std::size_t r) { return vg_pixel(*out, 768, c, r); };
  struct Probe {
    const char* what;
    std::size_t c, r;
    Rgb colour;
  };
  const std::vector<Probe> probes = {
      {"land cover wood", 20, 150, {173, 209, 162}},
      {"land cover class outside the table", 50, 150, kVgBase},
      {"land cover without class", 80, 150, kVgBase},
      {"a bad first tag pair is passed over", 170, 150, {173, 209, 162}},
      {"farmland is no land use", 110, 150, kVgBase},
      {"land use cemetery", 140, 150, {201, 219, 194}},
      {"untagged water", 15, 185, kVgWater},
      {"water's inner ring is a hole", 35, 205, kVgBase},
      {"building with a class", 95, 195, {214, 207, 196}},
      {"building without class", 135, 195, {214, 207, 196}},
      {"building outline", 80, 195, {187, 178, 164}},
      {"path fill", 30, 240, {168, 156, 138}},
      {"path has no casing", 30, 237, kVgBase},
      {"road class outside the table", 100, 250, kVgBase},
      {"road without class", 150, 250, kVgBase},
      {"motorway fill", 200, 100, {247, 192, 107}},
      {"motorway casing", 190, 100, {201, 145, 68}},
      // The primary crosses the motorway later in the layer: its fill lies over the
      // motorway, but its casing lies under the motorway's fill, casings going first.
      {"crossing: the later road's fill", 200, 60, {252, 227, 168}},
      {"crossing: the earlier road's fill over the later casing", 200, 51, {247, 192, 107}},
      {"primary casing", 170, 51, {194, 172, 116}},
      {"untouched tile", 600, 600, kVgBase},
  };
  for (const Probe& p : probes) EXPECT_EQ(at(p.c, p.r), p.colour) << p.what;

  // Widths at 0.5 m a pixel: the motorway's fill is 18 pixels, its casing 20.4.
  const Rgb fill{247, 192, 107}, casing{201, 145, 68};
  EXPECT_EQ(vg_run(*out, 768, 100, 180, 220, fill), 18);
  EXPECT_EQ(vg_run(*out, 768, 100, 180, 220, casing), 4);
  EXPECT_EQ(at(188, 100), kVgBase);
  EXPECT_EQ(at(211, 100), kVgBase);
}

TEST_F(VectorGround, ClampsWidthsBetween1Point2And48Pixels) {
  // The waterway runs down x = 100: 2.5 m is [98.75, 101.25] at 1 m a pixel (4 columns),
  // 48 pixels at 0.01 m, and 1.2 pixels, [99.4, 100.6], at 10 m.
  for (const auto& [mpp, columns] : {std::pair{1.0, 4}, {0.01, 48}, {10.0, 2}}) {
    const auto out =
        render_vector_ground({100, 200, 14, 3, 256, mpp}, "k", base("one/style.100.200"));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(vg_run(*out, 768, 80, 60, 140, kVgWater), columns) << mpp;
  }
}

TEST_F(VectorGround, PaintsTheRealTilesWaterWhereNoLaterLayerCovers) {
  std::ifstream points(VEXO_FIXTURES_DIR "/vector_ground/real_water_points.txt");
  ASSERT_TRUE(points);
  const auto out = render_vector_ground({4266, 5467, 13, 3, 1024, 10.0}, "k", base("real/-"));
  ASSERT_TRUE(out) << out.error();
  int checked = 0;
  for (std::size_t c = 0, r = 0; points >> c >> r; ++checked) {
    EXPECT_EQ(vg_pixel(*out, 3072, c, r), kVgWater) << c << ", " << r;
  }
  EXPECT_GE(checked, 20);
  EXPECT_EQ(new_requests().size(), 9u);
}

}  // namespace
}  // namespace vexo
