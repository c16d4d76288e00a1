// Reading a V3D file, in the order its layout dictates:
//   preamble (magic, version, header lengths) → header inflated and parsed → blob heads
//   located → dataset time base → blobs inflated and decoded in parallel, one channel per
//   task → results taken in file order, the first failure in that order being the answer.
// Every length read from the file is checked against the bytes that are there before
// anything is allocated for it.

#include "data/v3d_reader.h"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>

#include "base/atomic_file.h"
#include "base/parallel_for.h"
#include "base/platform.h"
#include "data/compression.h"
#include "data/v3d_encoding.h"
#include "data/v3d_format.h"
#include "windows/i18n.h"

namespace vexo {

namespace {

// [SECTION] Error texts

Error fail(const char* fr, const char* en) {
  return Err(translate(fr, en));
}

template <class... Args>
Error failf(const char* fr, const char* en, const Args&... args) {
  return Err(fmt::format(fmt::runtime(translate(fr, en)), args...));
}

const char* inflate_reason() {
  return translate("flux zlib invalide", "invalid zlib stream");
}

Error blob_inflate_error(InflateError e) {
  if (e == InflateError::SizeMismatch)
    return fail("Taille de blob V3D incohérente.", "Inconsistent V3D blob size.");
  return failf("Décompression V3D échouée : {}", "V3D inflate failed: {}", inflate_reason());
}

Error truncated_blob() {
  return fail("Blob tronqué.", "Truncated blob.");
}

Error misaligned(const std::string& name) {
  return failf("Canal {} : temps/valeurs désalignés.",
               "Channel {}: time and values are misaligned.", name);
}

// [SECTION] Container

std::uint32_t load_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

struct BlobRef {
  std::span<const std::uint8_t> z;
  std::uint32_t raw_len = 0;
};

// The heads of up to `needed` blobs from `pos`; stops before the first blob whose head or
// data runs past the end, so the result may be shorter than asked.
std::vector<BlobRef> locate_blobs(std::span<const std::uint8_t> bytes, std::uint64_t pos,
                                  std::size_t needed) {
  std::vector<BlobRef> blobs;
  blobs.reserve(needed);
  while (blobs.size() < needed) {
    if (pos + kV3dBlobHeadSize > bytes.size()) break;
    const std::uint32_t zlen = load_u32(bytes, pos);
    const std::uint32_t raw_len = load_u32(bytes, pos + 4);
    if (pos + kV3dBlobHeadSize + zlen > bytes.size()) break;
    blobs.push_back(BlobRef{bytes.subspan(pos + kV3dBlobHeadSize, zlen), raw_len});
    pos += kV3dBlobHeadSize + zlen;
  }
  return blobs;
}

Result<std::vector<std::uint8_t>> inflate_blob(const BlobRef& blob) {
  InflateResult r = inflate_zlib(blob.z, blob.raw_len);
  if (r.error) return blob_inflate_error(*r.error);
  return std::move(r.bytes);
}

// Inflates a blob of whole 8-byte floats straight into a new array of them.
Result<void> inflate_doubles(const BlobRef& blob, std::vector<double>& array) {
  // Refuse a dishonest length before allocating for it.
  if (blob.raw_len > max_inflated_size(blob.z.size())) {
    return blob_inflate_error(InflateError::SizeMismatch);
  }
  array.resize(blob.raw_len / 8);
  const std::span<std::uint8_t> storage(reinterpret_cast<std::uint8_t*>(array.data()),
                                        blob.raw_len);
  if (auto e = inflate_zlib_into(blob.z, storage)) return blob_inflate_error(*e);
  return Ok();
}

// [SECTION] Time bases

Result<void> dataset_times_from_array(const BlobRef& blob, std::vector<double>& times) {
  if (blob.raw_len % 8 == 0) return inflate_doubles(blob, times);
  auto raw = inflate_blob(blob);
  if (!raw) return std::move(raw).take_error();
  decode_f64_array(*raw, times);
  return Ok();
}

// Segments expand to as many times as they say; nothing in the file bounds the dataset's own
// count, so it may not exceed what the file's blobs could hold, with a floor that still lets
// a session of a few channels and a long time base through.
std::uint64_t dataset_time_limit(std::size_t file_size) {
  return std::max<std::uint64_t>(max_inflated_size(file_size), std::uint64_t{1} << 24);
}

// [SECTION] Channels

// Room for one inflated blob, kept by each decoding thread from blob to blob so that its
// pages are touched once per reading, not once per blob.
class Scratch {
 public:
  std::span<std::uint8_t> get(std::size_t n) {
    if (n > size_) {
      bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(n);
      size_ = n;
    }
    return {bytes_.get(), n};
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

Result<Channel> decode_channel(ChanMeta& meta, const BlobRef& blob, Scratch& scratch) {
  // Refuse a dishonest length before allocating for it.
  if (blob.raw_len > max_inflated_size(blob.z.size())) {
    return blob_inflate_error(InflateError::SizeMismatch);
  }
  const std::span<std::uint8_t> raw = scratch.get(blob.raw_len);
  if (auto e = inflate_zlib_into(blob.z, raw)) return blob_inflate_error(*e);
  const std::uint64_t need = std::uint64_t{meta.n} * value_width(meta.enc);
  if (raw.size() < need) return fail("Blob de valeurs tronqué.", "Truncated value blob.");
  Channel ch;
  ch.values = decoded_values(raw, meta.enc, meta.n);
  if (std::holds_alternative<TimeArray>(meta.time)) {
    const auto rest = raw.subspan(need);
    if (rest.size() / 8 != meta.n) return misaligned(meta.name);
    decode_f64_array(rest, ch.time.emplace());
  }
  if (const auto* segs = std::get_if<TimeSegments>(&meta.time)) {
    // Compared before expanding: the values bound how many times can be asked for.
    if (segments_length(segs->segments) != meta.n) return misaligned(meta.name);
    expand_segments(segs->segments, ch.time.emplace());
  }
  ch.name = std::move(meta.name);
  ch.cal = std::move(meta.cal);
  ch.filter = meta.filter;
  ch.formula = std::move(meta.formula);
  ch.is_virtual = meta.is_virtual;
  return ch;
}

// [SECTION] Steps of a reading

// Magic, version and header, up to the blob count, which must be there.
Result<Meta> read_header(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kV3dPreambleSize || std::memcmp(bytes.data(), kV3dMagic, 4) != 0) {
    return fail("Fichier V3D non reconnu (magic).", "Unrecognised V3D file (magic).");
  }
  const std::uint32_t version = load_u32(bytes, 4);
  if (version > kV3dVersion) {
    return failf("Fichier V3D de format {} — cette version ne lit que ≤ {}.",
                 "V3D file of format {} — this version only reads ≤ {}.", version, kV3dVersion);
  }
  const std::uint64_t meta_zlen = load_u32(bytes, 8);
  const std::uint32_t meta_len = load_u32(bytes, 12);
  if (kV3dPreambleSize + meta_zlen > bytes.size()) {
    return fail("Méta V3D tronquée.", "Truncated V3D metadata.");
  }
  const InflateResult text = inflate_zlib(bytes.subspan(kV3dPreambleSize, meta_zlen), meta_len);
  if (text.error == InflateError::BadData) {
    return failf("Méta V3D illisible : {}", "Unreadable V3D metadata: {}", inflate_reason());
  }
  if (text.error) return fail("Taille de méta V3D incohérente.", "Inconsistent V3D metadata size.");
  auto meta = meta_from_json(
      std::string_view(reinterpret_cast<const char*>(text.bytes.data()), text.bytes.size()));
  if (!meta) return failf("Méta V3D : {}", "V3D metadata: {}", meta.error());
  if (kV3dPreambleSize + meta_zlen + 4 > bytes.size()) {
    return fail("Fichier V3D tronqué.", "Truncated V3D file.");
  }
  return meta;
}

// The outcome of every blob, decoded in parallel: slot i for blob i. A task after a failure
// already seen is skipped, since only the first failure in file order is reported.
struct Decoded {
  std::optional<Result<void>> time;  // the dataset times, which go straight to the dataset
  std::vector<std::optional<Result<Channel>>> channels;
};

Result<Decoded> decode_blobs(std::span<const BlobRef> blobs, bool time_blob,
                             std::vector<ChanMeta>& metas, std::vector<double>& dataset_time,
                             std::size_t threads) {
  const std::size_t first_channel_blob = time_blob ? 1 : 0;
  Decoded out;
  out.channels.resize(metas.size());
  std::vector<Scratch> scratch(parallel_workers(blobs.size(), threads));
  std::atomic<std::size_t> first_failure{std::numeric_limits<std::size_t>::max()};
  const auto decode_one = [&](std::size_t i, std::size_t worker) {
    if (i > first_failure.load(std::memory_order_relaxed)) return;
    bool failed = false;
    if (i < first_channel_blob) {
      failed = !out.time.emplace(dataset_times_from_array(blobs[i], dataset_time)).ok();
    } else {
      const std::size_t c = i - first_channel_blob;
      failed = !out.channels[c].emplace(decode_channel(metas[c], blobs[i], scratch[worker])).ok();
    }
    if (!failed) return;
    std::size_t seen = first_failure.load();
    while (i < seen && !first_failure.compare_exchange_weak(seen, i)) {
    }
  };
  // Only memory can run out in a task (the rest fails as a Result); the tasks not yet started
  // are then skipped, so no slot can be trusted.
  if (!parallel_for(blobs.size(), decode_one, threads)) {
    return failf("Décompression V3D échouée : {}", "V3D inflate failed: {}",
                 translate("mémoire insuffisante", "out of memory"));
  }
  return out;
}

}  // namespace

Result<V3dSession> parse_v3d_bytes(std::span<const std::uint8_t> bytes, std::string source,
                                   std::size_t threads) {
  auto header = read_header(bytes);
  if (!header) return std::move(header).take_error();
  Meta& meta = *header;
  const std::uint64_t blobs_at = kV3dPreambleSize + load_u32(bytes, 8) + 4;

  // Dataset time base, the first blob when it is stored as an array.
  if (std::holds_alternative<TimeShared>(meta.time)) {
    return fail("Axe de temps du dataset marqué « partagé ».",
                "Dataset time axis marked as “shared”.");
  }
  const bool time_blob = std::holds_alternative<TimeArray>(meta.time);
  const std::vector<BlobRef> blobs =
      locate_blobs(bytes, blobs_at, meta.channels.size() + (time_blob ? 1 : 0));
  V3dSession out;
  Dataset& ds = out.dataset;
  if (const auto* segs = std::get_if<TimeSegments>(&meta.time)) {
    const std::uint64_t count = segments_length(segs->segments);
    if (count > dataset_time_limit(bytes.size())) {
      return failf("Méta V3D : axe de temps de {} valeurs, plus que le fichier ne peut en porter.",
                   "V3D metadata: a time axis of {} values, more than the file can carry.", count);
    }
    expand_segments(segs->segments, ds.time);
  } else if (blobs.empty()) {
    return truncated_blob();
  }

  auto run = decode_blobs(blobs, time_blob, meta.channels, ds.time, threads);
  if (!run) return std::move(run).take_error();
  Decoded& decoded = *run;

  // Results in file order.
  if (decoded.time && !decoded.time->ok()) return std::move(*decoded.time).take_error();
  const std::size_t first_channel_blob = time_blob ? 1 : 0;
  ds.channels.reserve(meta.channels.size());
  for (std::size_t c = 0; c < decoded.channels.size(); ++c) {
    if (first_channel_blob + c >= blobs.size()) return truncated_blob();
    auto& slot = *decoded.channels[c];
    if (!slot.ok()) return std::move(slot).take_error();
    ds.channels.push_back(std::move(slot).value());
  }
  ds.source = std::move(source);
  ds.epoch_utc = meta.epoch_utc;
  ds.epoch_hint_utc = meta.epoch_hint_utc;
  out.laps = std::move(meta.laps);
  out.aliases = std::move(meta.aliases);
  return out;
}

Result<V3dSession> read_v3d_file(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return failf("Ouverture impossible : {}", "Cannot open file: {}", bytes.error());
  return parse_v3d_bytes(*bytes, platform::path_display(path));
}

}  // namespace vexo
