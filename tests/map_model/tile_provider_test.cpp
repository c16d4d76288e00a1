#include "map_model/tile_provider.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "net/https_client.h"
#include "net/local_http_server.h"

namespace vexo {
namespace {

// Counts the provider's arrival calls (made on its thread) so a test can wait for them.
class TileArrivals {
 public:
  void arrived() {
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    changed_.notify_all();
  }
  // Waits for the n-th arrival; the deadline only keeps a broken provider from hanging.
  bool wait_for(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return count_ >= n; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// The test server paints each tile in its own flat colour (tests/fixtures/map_tiles.py).
std::array<std::uint8_t, 4> tile_provider_color(int z, std::int64_t x, std::int64_t y) {
  return {std::uint8_t((x * 37 + z * 11) % 256), std::uint8_t((y * 53 + 7) % 256),
          std::uint8_t((z * 13 + 100) % 256), 255};
}

class TileProviderTest : public testing::LocalHttpServerSuite {
 protected:
  void SetUp() override {
    LocalHttpServerSuite::SetUp();
    cache_ = std::filesystem::temp_directory_path() /
             ("vexo_tile_provider_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(cache_);
  }
  void TearDown() override { std::filesystem::remove_all(cache_); }

  std::unique_ptr<TileProvider> make(const std::string& base_url, bool disk = true,
                                     TileSourceKind kind = TileSourceKind::OpenStreetMap) {
    TileSource source = tile_source(kind);
    source.base_url = base_url;
    TileClientOptions client{.user_agent = tile_user_agent()};
    if (disk) client.disk_cache_dir = cache_.string();
    return std::make_unique<TileProvider>(TileProviderOptions{
        .source = source, .client = client, .on_arrival = [this] { arrivals_.arrived(); }});
  }
  std::unique_ptr<TileProvider> make_kind(const std::string& kind, bool disk = true) {
    return make(server_->url("/" + kind), disk);
  }

  // Tile requests the server has answered for one kind of path.
  static int served(const std::string& kind) {
    const auto reply = https_get(HttpRequest{.url = server_->url("/count/" + kind)});
    return reply.ok() ? std::stoi(std::string(reply->body.begin(), reply->body.end())) : -1;
  }
  std::vector<std::filesystem::path> cached_files() const {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::exists(cache_)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cache_))
      if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
  }
  // Asks for a tile until it shows, as the map does every frame.
  std::shared_ptr<const TileImage> fetch(TileProvider& provider, const fw::TileIndex& t) {
    for (int frame = 0; frame < 10000; ++frame) {
      if (auto image = provider.tile(t)) return image;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
  }
  static void expect_painted(const std::shared_ptr<const TileImage>& image, int z, std::int64_t x,
                             std::int64_t y, int size = 256) {
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, size);
    ASSERT_EQ(image->height, size);
    const auto color = tile_provider_color(z, x, y);
    EXPECT_TRUE(std::equal(color.begin(), color.end(), image->rgba.begin()));
    EXPECT_TRUE(std::equal(color.begin(), color.end(), image->rgba.end() - 4));
  }

  std::filesystem::path cache_;
  TileArrivals arrivals_;
};

TEST_F(TileProviderTest, TilesArriveAreAnnouncedAndStayInMemory) {
  auto provider = make_kind("png");
  const int before = served("png");
  const fw::TileIndex t{.zoom = 3, .x = 2, .y = 5};
  EXPECT_EQ(provider->tile(t), nullptr);  // queued
  EXPECT_EQ(provider->cached(t), nullptr);
  ASSERT_TRUE(arrivals_.wait_for(1));
  const auto image = provider->tile(t);
  expect_painted(image, 3, 2, 5);
  EXPECT_EQ(provider->cached(t), image);
  EXPECT_EQ(provider->memory_tile_count(), 1u);
  EXPECT_EQ(served("png") - before, 1);
  // Stored once, under a name made of the tile's numbers alone.
  const auto files = cached_files();
  ASSERT_EQ(files.size(), 1u);
  const std::string relative = std::filesystem::relative(files[0], cache_).generic_string();
  EXPECT_TRUE(std::regex_match(relative, std::regex("osm/[0-9]+/3/2/5\\.tile"))) << relative;
}

TEST_F(TileProviderTest, EsriTilesAreAskedRowBeforeColumn) {
  auto provider = make(server_->url("/png"), false, TileSourceKind::EsriWorldImagery);
  // The server reads Esri's path as zoom/row/column; swapped numbers would paint (4, 5, 3).
  expect_painted(fetch(*provider, {.zoom = 4, .x = 3, .y = 5}), 4, 3, 5);
}

TEST_F(TileProviderTest, AJpegIsKnownByItsBytesNotItsName) {
  auto provider = make_kind("jpeg", false);
  const auto image = fetch(*provider, {.zoom = 2, .x = 1, .y = 1});
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 8);
  EXPECT_NEAR(image->rgba[0], 200, 1);
}

TEST_F(TileProviderTest, TilesOutsideTheGridAreNoneAndNeverAsked) {
  auto provider = make_kind("png", false);
  const int before = served("png");
  const fw::TileIndex outside[] = {
      {.zoom = -1, .x = 0, .y = 0}, {.zoom = 20, .x = 0, .y = 0}, {.zoom = 3, .x = 8, .y = 0},
      {.zoom = 3, .x = 0, .y = 8},  {.zoom = 3, .x = -1, .y = 0}, {.zoom = 0, .x = 0, .y = -1},
  };
  for (const auto& t : outside) {
    EXPECT_EQ(provider->tile(t), nullptr);
    EXPECT_EQ(provider->cached(t), nullptr);
  }
  // One good tile after them: had any been queued, the server would have seen it first.
  ASSERT_NE(fetch(*provider, {.zoom = 0, .x = 0, .y = 0}), nullptr);
  EXPECT_EQ(served("png") - before, 1);
  EXPECT_EQ(provider->memory_tile_count(), 1u);
}

TEST_F(TileProviderTest, TheMemoryCacheKeepsThe256MostRecentlyUsed) {
  auto provider = make_kind("small", false);
  constexpr int kZoom = 9;
  const auto at = [](int i) { return fw::TileIndex{.zoom = kZoom, .x = i, .y = 7}; };
  // One at a time, so that they arrive and are used in this order.
  std::shared_ptr<const TileImage> held;  // the first one, still held by its user
  for (int i = 0; i < 256; ++i) {
    auto image = fetch(*provider, at(i));
    ASSERT_NE(image, nullptr) << i;
    if (i == 0) held = image;
  }
  EXPECT_EQ(provider->memory_tile_count(), 256u);
  ASSERT_NE(provider->tile(at(1)), nullptr);  // tile 1 becomes the most recently used
  ASSERT_NE(fetch(*provider, at(256)), nullptr);
  ASSERT_NE(fetch(*provider, at(257)), nullptr);
  EXPECT_EQ(provider->memory_tile_count(), 256u);
  EXPECT_EQ(provider->cached(at(0)), nullptr);  // the two least recently used are gone
  EXPECT_NE(provider->cached(at(1)), nullptr);
  EXPECT_EQ(provider->cached(at(2)), nullptr);
  EXPECT_NE(provider->cached(at(3)), nullptr);
  EXPECT_NE(provider->cached(at(257)), nullptr);
  // The dropped tile handed out earlier is still whole.
  expect_painted(held, kZoom, 0, 7, 8);
}

TEST_F(TileProviderTest, TheDiskCacheShowsTilesWithoutTheServer) {
  testing::LocalHttpServer own;
  ASSERT_TRUE(own.running());
  const std::string base = own.url("/png");
  const fw::TileIndex tiles[] = {{.zoom = 5, .x = 10, .y = 11}, {.zoom = 5, .x = 11, .y = 11}};
  {
    auto first = make(base);
    for (const auto& t : tiles) ASSERT_NE(fetch(*first, t), nullptr);
  }
  own.stop();
  auto second = make(base);
  for (const auto& t : tiles) expect_painted(fetch(*second, t), t.zoom, t.x, t.y);
  // Not on disk and no server: simply missing.
  const fw::TileIndex absent{.zoom = 5, .x = 12, .y = 11};
  EXPECT_EQ(second->tile(absent), nullptr);
  // A spoilt cache file is not shown: the tile is fetched again (here: missing).
  for (const auto& file : cached_files()) std::ofstream(file, std::ios::binary) << "spoilt";
  auto third = make(base);
  for (int frame = 0; frame < 40; ++frame) {
    EXPECT_EQ(third->tile(tiles[0]), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST_F(TileProviderTest, BadAnswersAreMissingNeverCachedAndNotAskedEveryFrame) {
  for (const char* kind : {"garbage", "missing"}) {
    SCOPED_TRACE(kind);
    auto provider = make_kind(kind);
    const int before = served(kind);
    const fw::TileIndex t{.zoom = 6, .x = 1, .y = 2};
    // A few seconds of frames asking for the same tile.
    for (int frame = 0; frame < 100 && served(kind) == before; ++frame) {
      EXPECT_EQ(provider->tile(t), nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int frame = 0; frame < 30; ++frame) {
      EXPECT_EQ(provider->tile(t), nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(served(kind) - before, 1);
    EXPECT_EQ(provider->memory_tile_count(), 0u);
    EXPECT_TRUE(cached_files().empty());
  }
  EXPECT_EQ(arrivals_.count(), 0);
}

TEST_F(TileProviderTest, WithoutAProfileFolderTilesShowFromMemory) {
  std::optional<std::string> home, profile;
  if (const char* v = std::getenv("HOME")) home = v;
  if (const char* v = std::getenv("USERPROFILE")) profile = v;
  unsetenv("HOME");
  unsetenv("USERPROFILE");
  TileClientOptions client = tile_cache_dir();
  if (home) setenv("HOME", home->c_str(), 1);
  if (profile) setenv("USERPROFILE", profile->c_str(), 1);
  ASSERT_EQ(client.disk_cache_dir, std::nullopt);

  TileSource source = tile_source(TileSourceKind::OpenStreetMap);
  source.base_url = server_->url("/png");
  TileProvider provider({.source = source, .client = client});
  expect_painted(fetch(provider, {.zoom = 1, .x = 1, .y = 0}), 1, 1, 0);
}

TEST_F(TileProviderTest, DroppingTheProviderAbortsADownload) {
  auto provider = make_kind("slow", false);
  const int before = served("slow");
  EXPECT_EQ(provider->tile({.zoom = 1, .x = 0, .y = 0}), nullptr);
  for (int i = 0; i < 400 && served("slow") == before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(served("slow") - before, 1);  // the answer is now being awaited
  const auto start = std::chrono::steady_clock::now();
  provider.reset();
  // The server answers after 30 s; dropping must not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

}  // namespace
}  // namespace vexo
