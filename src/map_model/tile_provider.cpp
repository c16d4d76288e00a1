#include "map_model/tile_provider.h"

#include <chrono>
#include <filesystem>
#include <list>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/atomic_file.h"
#include "base/service.h"
#include "map_model/tile_decode.h"
#include "net/https_client.h"

namespace vexo {

namespace {

using Clock = std::chrono::steady_clock;

// A tile that failed is not asked for again before this long: a missing tile would
// otherwise be fetched again every frame.
constexpr auto kFailedRetryDelay = std::chrono::minutes(2);
// Past this many waiting requests the oldest are dropped: they were for places the user has
// panned away from, and come back if they are shown again.
constexpr std::size_t kMaxQueued = 1024;
// Keys pack zoom, column and row into one integer; deeper zooms than this do not fit.
constexpr int kDeepestZoom = 28;

using TileKey = std::uint64_t;

TileKey key_of(const fw::TileIndex& t) {
  return (std::uint64_t(t.zoom) << 58) | (std::uint64_t(t.x) << 29) | std::uint64_t(t.y);
}

fw::TileIndex index_of(TileKey key) {
  constexpr std::uint64_t kMask = (std::uint64_t(1) << 29) - 1;
  return {.zoom = int(key >> 58),
          .x = std::int64_t((key >> 29) & kMask),
          .y = std::int64_t(key & kMask)};
}

bool in_grid(const TileSource& source, const fw::TileIndex& t) {
  if (t.zoom < 0 || t.zoom > source.max_zoom || t.zoom > kDeepestZoom) return false;
  const std::int64_t side = std::int64_t(1) << t.zoom;
  return t.x >= 0 && t.x < side && t.y >= 0 && t.y < side;
}

const char* source_folder(TileSourceKind kind) {
  switch (kind) {
    case TileSourceKind::OpenStreetMap:
      return "osm";
    case TileSourceKind::EsriWorldImagery:
      return "esri";
  }
  return "other";
}

// Another server (a setting) gets its own folder, named by a hash of its address: the
// address itself never becomes a file name, and neither does anything a server sent.
std::uint64_t address_hash(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const char c : text) h = (h ^ std::uint8_t(c)) * 1099511628211ull;
  return h;
}

std::string without_trailing_slash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

struct TileReply {
  TileKey key = 0;
  std::shared_ptr<const TileImage> image;
};

// Fetches one tile on the provider's thread: from the disk cache, else from the server
// (storing what decoded). A copy of the settings it needs, so that it may end after the
// provider was dropped.
struct TileFetch {
  TileSourceKind kind = TileSourceKind::OpenStreetMap;
  std::string base_url;
  std::string user_agent;
  std::filesystem::path disk_dir;  // empty: memory cache only

  std::filesystem::path disk_path(TileKey key) const {
    const fw::TileIndex t = index_of(key);
    return disk_dir / std::to_string(t.zoom) / std::to_string(t.x) /
           (std::to_string(t.y) + ".tile");
  }

  std::optional<TileImage> from_disk(TileKey key) const {
    if (disk_dir.empty()) return std::nullopt;
    const std::filesystem::path path = disk_path(key);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    auto bytes = read_file_bytes_at_most(path, kTileBodyCap);
    std::optional<TileImage> image;
    if (bytes) image = decode_tile_image(*bytes);
    if (!image) std::filesystem::remove(path, error);  // spoilt: fetched again below
    return image;
  }

  std::optional<TileImage> from_network(TileKey key, const std::stop_token& stop) const {
    const HttpRequest request{.url = base_url + tile_path(kind, index_of(key)),
                              .user_agent = user_agent,
                              .max_body_bytes = kTileBodyCap};
    const auto reply = https_get(request, stop);
    if (!reply || reply->status != 200) return std::nullopt;
    auto image = decode_tile_image(reply->body);
    // Only a body that decoded is kept: a garbage answer must not outlive this session.
    if (image && !disk_dir.empty()) {
      const std::filesystem::path path = disk_path(key);
      std::error_code error;
      std::filesystem::create_directories(path.parent_path(), error);
      if (!error) (void)write_file_atomic(path, std::span<const std::uint8_t>(reply->body));
    }
    return image;
  }

  // No image: the tile could not be had.
  TileReply operator()(TileKey key, const std::stop_token& stop) const {
    std::optional<TileImage> image = from_disk(key);
    if (!image && !stop.stop_requested()) image = from_network(key, stop);
    if (!image) return {key, nullptr};
    return {key, std::make_shared<const TileImage>(std::move(*image))};
  }
};

ServiceCalls<TileKey, TileReply> tile_calls(const TileProviderOptions& options,
                                            const std::string& base_url) {
  TileFetch fetch{
      .kind = options.source.kind, .base_url = base_url, .user_agent = options.client.user_agent};
  if (options.client.disk_cache_dir)
    fetch.disk_dir = std::filesystem::path(*options.client.disk_cache_dir) /
                     source_folder(options.source.kind) / std::to_string(address_hash(base_url));
  return {.serve = std::move(fetch),
          .wake = options.on_arrival,
          .shown = [](const TileReply& reply) { return reply.image != nullptr; }};
}

}  // namespace

// Everything here is the UI thread's; the provider's thread is the service's.
struct TileProvider::Impl {
  struct CacheEntry {
    TileKey key;
    std::shared_ptr<const TileImage> image;
  };

  explicit Impl(TileProviderOptions opts)
      : options(std::move(opts)),
        service(tile_calls(options, without_trailing_slash(options.source.base_url)),
                {.newest_first = true, .max_waiting = kMaxQueued}) {}

  void install_arrivals() {
    for (auto got = service.try_receive(); got.value; got = service.try_receive()) {
      auto& [key, image] = *got.value;
      pending.erase(key);
      if (!image) {
        failed[key] = Clock::now();
        continue;
      }
      if (auto it = index.find(key); it != index.end()) lru.erase(it->second);
      lru.push_front(CacheEntry{key, std::move(image)});
      index[key] = lru.begin();
    }
    // Dropping our reference only: an image handed out stays alive with its holder.
    while (lru.size() > kTileMemoryCacheSize) {
      index.erase(lru.back().key);
      lru.pop_back();
    }
  }

  std::shared_ptr<const TileImage> lookup(TileKey key) {
    const auto it = index.find(key);
    if (it == index.end()) return nullptr;
    lru.splice(lru.begin(), lru, it->second);
    return it->second->image;
  }

  void request(TileKey key) {
    if (pending.contains(key)) return;
    if (const auto failure = failed.find(key); failure != failed.end()) {
      if (Clock::now() - failure->second < kFailedRetryDelay) return;
      failed.erase(failure);
    }
    pending.insert(key);
    if (const auto dropped = service.post(key)) pending.erase(*dropped);
  }

  const TileProviderOptions options;
  std::list<CacheEntry> lru;  // most recently used first
  std::unordered_map<TileKey, std::list<CacheEntry>::iterator> index;
  std::unordered_set<TileKey> pending;  // queued or loading
  std::unordered_map<TileKey, Clock::time_point> failed;
  Service<TileKey, TileReply> service;  // newest first
};

TileProvider::TileProvider(TileProviderOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}
TileProvider::~TileProvider() = default;

std::shared_ptr<const TileImage> TileProvider::tile(const fw::TileIndex& index) {
  if (!in_grid(impl_->options.source, index)) return nullptr;
  impl_->install_arrivals();
  const TileKey key = key_of(index);
  if (auto image = impl_->lookup(key)) return image;
  impl_->request(key);
  return nullptr;
}

std::shared_ptr<const TileImage> TileProvider::cached(const fw::TileIndex& index) {
  if (!in_grid(impl_->options.source, index)) return nullptr;
  impl_->install_arrivals();
  return impl_->lookup(key_of(index));
}

const TileSource& TileProvider::source() const {
  return impl_->options.source;
}
std::size_t TileProvider::memory_tile_count() const {
  return impl_->lru.size();
}

}  // namespace vexo
