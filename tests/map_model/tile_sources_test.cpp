/*
 * Checks how a tile's numbers become a URL path, which service and credits belong to a map
 * background, and where the disk cache goes. The first two are plain lookups. The cache folder
 * depends on USERPROFILE and HOME, so its tests run in a fixture that saves both variables, lets
 * the test change them and puts them back. The environment is shared by the whole process, so
 * nothing else in it may rely on these variables meanwhile.
 */
#include "map_model/tile_sources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "testing/temp_dir.h"

namespace vexo {
namespace {

TEST(TileSources, PathsPutColumnAndRowInEachServersOrder) {
  // Column 3, row 5 at zoom 4: Esri writes the row first.
  const fw::TileIndex tile{.zoom = 4, .x = 3, .y = 5};
  EXPECT_EQ(tile_path(TileSourceKind::OpenStreetMap, tile), "/4/3/5.png");
  EXPECT_EQ(tile_path(TileSourceKind::EsriWorldImagery, tile),
            "/ArcGIS/rest/services/World_Imagery/MapServer/tile/4/5/3");
  // Zoom 19 has 2^19 = 524288 rows, so 524287 is the last one, and the large numbers must print in
  // full.
  const fw::TileIndex deep{.zoom = 19, .x = 262143, .y = 524287};
  EXPECT_EQ(tile_path(TileSourceKind::OpenStreetMap, deep), "/19/262143/524287.png");
}

TEST(TileSources, EachBackgroundHasItsServiceAndCredits) {
  EXPECT_EQ(tile_source_kind_of(MapBackground::Plan), TileSourceKind::OpenStreetMap);
  EXPECT_EQ(tile_source_kind_of(MapBackground::Satellite), TileSourceKind::EsriWorldImagery);
  // A background without tiles maps to no source rather than to a default one.
  EXPECT_EQ(tile_source_kind_of(MapBackground::Aucun), std::nullopt);

  const TileSource osm = tile_source(TileSourceKind::OpenStreetMap);
  EXPECT_EQ(osm.base_url, "https://tile.openstreetmap.org");
  const TileSource esri = tile_source(TileSourceKind::EsriWorldImagery);
  EXPECT_EQ(esri.base_url, "https://server.arcgisonline.com");
  for (const TileSource& s : {osm, esri}) {
    EXPECT_EQ(s.tile_size, 256);
    EXPECT_EQ(s.max_zoom, 19);
    EXPECT_TRUE(std::string(tile_attribution_link(s.kind)).starts_with("https://"));
  }
  EXPECT_STREQ(tile_attribution(TileSourceKind::OpenStreetMap), "OpenStreetMap contributors");
  EXPECT_STREQ(tile_attribution(TileSourceKind::EsriWorldImagery),
               "Esri, Maxar, Earthstar Geographics, and the GIS User Community");
}

// Sets or clears the profile variables for one test and puts them back.
class TileCacheDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& [name, saved] : tile_dir_saved_) {
      // getenv gives null for an unset variable, so saved stays empty and TearDown unsets it
      // again; a variable set to an empty string is restored as empty.
      if (const char* v = std::getenv(name)) saved = v;
    }
    root_ = tmp_.path();
  }
  void TearDown() override {
    for (auto& [name, saved] : tile_dir_saved_) {
      if (saved)
        setenv(name, saved->c_str(), 1);
      else
        unsetenv(name);
    }
    std::filesystem::remove_all(root_);
  }
  // No value unsets the variable, while an empty string sets it to empty; the cases below need
  // both.
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

  std::pair<const char*, std::optional<std::string>> tile_dir_saved_[2] = {{"USERPROFILE", {}},
                                                                           {"HOME", {}}};
  TempDir tmp_{"vexo_tile_dir"};
  std::filesystem::path root_;
};

TEST_F(TileCacheDirTest, TheCacheLivesUnderTheProfileFolderAndIsCreated) {
  const std::string user_profile = (root_ / "profile").string();
  const std::string home = (root_ / "home").string();
  struct Case {
    std::optional<std::string> user_profile, home;
    std::optional<std::string> base;  // none: no disk cache
  };
  // The third case uses the same home folder as the second, so a cache folder that already exists
  // must be accepted too.
  const Case cases[] = {
      {user_profile, home, user_profile},  // USERPROFILE first
      {std::nullopt, home, home},
      {std::string(), home, home},  // an empty variable is no folder
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, std::string(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user_profile.value_or("(unset)") + " / " + c.home.value_or("(unset)"));
    set("USERPROFILE", c.user_profile);
    set("HOME", c.home);
    const TileClientOptions options = tile_cache_dir();
    EXPECT_EQ(options.user_agent, "VexoViewer/0283 (+https://vexoviewer.app)");
    if (!c.base) {
      EXPECT_EQ(options.disk_cache_dir, std::nullopt);
      continue;
    }
    ASSERT_TRUE(options.disk_cache_dir.has_value());
    const std::filesystem::path dir(*options.disk_cache_dir);
    // Only the parent is fixed; the last folder's name is left open as long as it is not empty.
    EXPECT_EQ(dir.parent_path(), std::filesystem::path(*c.base) / ".vexoviewer" / "tiles");
    EXPECT_FALSE(dir.filename().empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir));
  }
}

TEST_F(TileCacheDirTest, AFolderThatCannotBeMadeOnlyDisablesTheDiskCache) {
  // HOME names a regular file, so no folder can be created below it; USERPROFILE is cleared
  // because it would be tried first.
  const std::filesystem::path file = root_ / "a_file";
  std::ofstream(file) << "x";
  unsetenv("USERPROFILE");
  setenv("HOME", file.c_str(), 1);
  const TileClientOptions options = tile_cache_dir();
  EXPECT_EQ(options.disk_cache_dir, std::nullopt);
  EXPECT_EQ(options.user_agent, tile_user_agent());
}

}  // namespace
}  // namespace vexo
