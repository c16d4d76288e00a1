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
#include <map>
#include <memory>
#include <tuple>

#include "base/atomic_file.h"
#include "base/parallel_for.h"
#include "base/platform.h"
#include "base/read_cancelled.h"
#include "data/compression.h"
#include "data/file_bytes.h"
#include "data/v3d_encoding.h"
#include "data/v3d_format.h"
#include "i18n/i18n.h"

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

// The usual end of a copy or download cut short, said in the user's words.
Error truncated_blob() {
  return fail("Fichier V3D incomplet : les données des canaux s'arrêtent avant la fin.",
              "Incomplete V3D file: the channel data stops short.");
}

Error misaligned(const std::string& name) {
  return failf("Canal {} : temps/valeurs désalignés.",
               "Channel {}: time and values are misaligned.", name);
}

// [SECTION] Where the bytes come from

// Room for bytes read from the file, kept by each decoding thread from blob to blob so that
// its pages are touched once per reading, not once per blob.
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

// A file already in memory, or the file itself read a piece at a time: then only the blobs
// being decoded are held beside the session, never a second copy of the whole file.
class Source {
 public:
  explicit Source(std::span<const std::uint8_t> memory) : memory_(memory) {}
  explicit Source(const FileReader& file) : file_(&file) {}

  std::uint64_t size() const { return file_ ? file_->size() : memory_.size(); }

  // The `len` bytes at `at`, which the caller has checked lie within size(); read into
  // `room` from a file. The error is "the file cannot be read" with the system's reason.
  Result<std::span<const std::uint8_t>> get(std::uint64_t at, std::size_t len,
                                            Scratch& room) const {
    if (!file_) return memory_.subspan(at, len);
    const std::span<std::uint8_t> out = room.get(len);
    if (auto r = file_->read_at(at, out); !r) return cannot_read(r.error());
    return std::span<const std::uint8_t>(out);
  }

  static Error cannot_read(const std::string& reason) {
    return failf("Ouverture impossible : {}", "Cannot open file: {}", reason);
  }

 private:
  std::span<const std::uint8_t> memory_;
  const FileReader* file_ = nullptr;
};

std::uint32_t load_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

struct BlobRef {
  std::uint64_t at = 0;  // of the compressed data
  std::uint32_t zlen = 0;
  std::uint32_t raw_len = 0;
};

// The heads of up to `needed` blobs from `pos`; stops before the first blob whose head or
// data runs past the end, so the result may be shorter than asked.
Result<std::vector<BlobRef>> locate_blobs(const Source& source, std::uint64_t pos,
                                          std::size_t needed) {
  std::vector<BlobRef> blobs;
  blobs.reserve(needed);
  Scratch room;
  while (blobs.size() < needed) {
    if (pos + kV3dBlobHeadSize > source.size()) break;
    auto head = source.get(pos, kV3dBlobHeadSize, room);
    if (!head) return std::move(head).take_error();
    const std::uint32_t zlen = load_u32(*head, 0);
    const std::uint32_t raw_len = load_u32(*head, 4);
    if (pos + kV3dBlobHeadSize + zlen > source.size()) break;
    blobs.push_back(BlobRef{pos + kV3dBlobHeadSize, zlen, raw_len});
    pos += kV3dBlobHeadSize + zlen;
  }
  return blobs;
}

std::span<std::uint8_t> bytes_of(std::span<double> array) {
  return {reinterpret_cast<std::uint8_t*>(array.data()), array.size() * sizeof(double)};
}

// Checks a blob whose data is not kept: the stream must still be sound and of its length
// before any later check of what it holds may speak.
Result<void> check_blob(std::span<const std::uint8_t> z, const BlobRef& blob) {
  if (auto e = inflate_zlib_parts(z, {}, blob.raw_len)) return blob_inflate_error(*e);
  return Ok();
}

// [SECTION] Time bases

// Whole 8-byte floats straight into the time base; a final group of fewer is checked only.
Result<void> dataset_times_from_array(std::span<const std::uint8_t> z, const BlobRef& blob,
                                      Samples& times) {
  // Refuse a dishonest length before allocating for it.
  if (blob.raw_len > max_inflated_size(z.size())) {
    return blob_inflate_error(InflateError::SizeMismatch);
  }
  times = fresh_samples(blob.raw_len / 8);
  const std::span<std::uint8_t> parts[] = {bytes_of(times)};
  if (auto e = inflate_zlib_parts(z, parts, blob.raw_len)) return blob_inflate_error(*e);
  return Ok();
}

// Segments expand to as many times as they say; nothing in the file bounds the dataset's own
// count, so it may not exceed what the file's blobs could hold, with a floor that still lets
// a session of a few channels and a long time base through.
std::uint64_t dataset_time_limit(std::uint64_t file_size) {
  return std::max<std::uint64_t>(max_inflated_size(file_size), std::uint64_t{1} << 24);
}

// For each channel on segments, the first channel whose segments are the same: channels of
// one rate then share one expanded time base instead of a copy each.
std::vector<std::size_t> segment_owners(const std::vector<ChanMeta>& metas) {
  const auto less = [](const std::vector<TimeSegment>* a, const std::vector<TimeSegment>* b) {
    return std::lexicographical_compare(
        a->begin(), a->end(), b->begin(), b->end(), [](const TimeSegment& x, const TimeSegment& y) {
          return std::tie(x.start, x.step, x.count) < std::tie(y.start, y.step, y.count);
        });
  };
  std::map<const std::vector<TimeSegment>*, std::size_t, decltype(less)> first(less);
  std::vector<std::size_t> owner(metas.size());
  for (std::size_t c = 0; c < metas.size(); ++c) {
    owner[c] = c;
    if (const auto* segs = std::get_if<TimeSegments>(&metas[c].time)) {
      owner[c] = first.try_emplace(&segs->segments, c).first->second;
    }
  }
  return owner;
}

// [SECTION] Channels

// Inflates the channel's blob straight into its arrays: the codes into the tail of the value
// array, decoded there over themselves, and own times into theirs. Only what the channel
// holds is kept; a longer tail is checked and dropped.
Result<Channel> decode_channel(ChanMeta& meta, std::span<const std::uint8_t> z, const BlobRef& blob,
                               bool expand_time) {
  // Refuse a dishonest length before allocating for it.
  if (blob.raw_len > max_inflated_size(z.size())) {
    return blob_inflate_error(InflateError::SizeMismatch);
  }
  const std::uint64_t n = meta.n;
  const std::uint64_t value_bytes = n * value_width(meta.enc);
  if (blob.raw_len < value_bytes) {
    if (auto ok = check_blob(z, blob); !ok) return std::move(ok).take_error();
    return fail("Blob de valeurs tronqué.", "Truncated value blob.");
  }
  const bool time_array = std::holds_alternative<TimeArray>(meta.time);
  const auto* segs = std::get_if<TimeSegments>(&meta.time);
  // Own times and values must agree in number; compared before expanding or allocating,
  // since the values bound how many times can be asked for.
  const bool aligned = time_array ? (blob.raw_len - value_bytes) / 8 == n
                                  : !segs || segments_length(segs->segments) == n;
  if (!aligned) {
    if (auto ok = check_blob(z, blob); !ok) return std::move(ok).take_error();
    return misaligned(meta.name);
  }
  Channel ch;
  ch.values = fresh_samples(n);
  const std::span<std::uint8_t> value_storage = bytes_of(ch.values);
  std::vector<std::span<std::uint8_t>> parts{value_storage.last(value_bytes)};
  if (time_array) parts.push_back(bytes_of(ch.time.emplace() = fresh_samples(n)));
  if (auto e = inflate_zlib_parts(z, parts, blob.raw_len)) return blob_inflate_error(*e);
  decode_values_in_place(ch.values, meta.enc);
  if (segs && expand_time) ch.time = expanded_segments(segs->segments);
  ch.name = std::move(meta.name);
  ch.cal = std::move(meta.cal);
  ch.filter = meta.filter;
  ch.formula = std::move(meta.formula);
  ch.is_virtual = meta.is_virtual;
  return ch;
}

// [SECTION] Steps of a reading

// Magic, version and header, up to the blob count, which must be there.
Result<Meta> read_header(const Source& source) {
  Scratch room;
  if (source.size() < kV3dPreambleSize) {
    return fail("Fichier V3D non reconnu (magic).", "Unrecognised V3D file (magic).");
  }
  auto preamble_read = source.get(0, kV3dPreambleSize, room);
  if (!preamble_read) return std::move(preamble_read).take_error();
  const std::span<const std::uint8_t> preamble = *preamble_read;
  if (std::memcmp(preamble.data(), kV3dMagic, 4) != 0) {
    return fail("Fichier V3D non reconnu (magic).", "Unrecognised V3D file (magic).");
  }
  const std::uint32_t version = load_u32(preamble, 4);
  if (version > kV3dVersion) {
    return failf("Fichier V3D de format {} — cette version ne lit que ≤ {}.",
                 "V3D file of format {} — this version only reads ≤ {}.", version, kV3dVersion);
  }
  const std::uint64_t meta_zlen = load_u32(preamble, 8);
  const std::uint32_t meta_len = load_u32(preamble, 12);
  if (kV3dPreambleSize + meta_zlen > source.size()) {
    return fail("Méta V3D tronquée.", "Truncated V3D metadata.");
  }
  // A header is a few kilobytes per channel: one that says it is larger is refused before
  // anything is inflated, whatever its stream would really give.
  if (meta_len > kV3dMaxMetaLen) {
    return failf("Méta V3D trop volumineuse : {} octets une fois décompressée (au plus {}).",
                 "V3D metadata too large: {} bytes once inflated (at most {}).", meta_len,
                 kV3dMaxMetaLen);
  }
  auto z = source.get(kV3dPreambleSize, meta_zlen, room);
  if (!z) return std::move(z).take_error();
  const InflateResult text = inflate_zlib(*z, meta_len);
  if (text.error == InflateError::BadData) {
    return failf("Méta V3D illisible : {}", "Unreadable V3D metadata: {}", inflate_reason());
  }
  if (text.error) return fail("Taille de méta V3D incohérente.", "Inconsistent V3D metadata size.");
  auto meta = meta_from_json(
      std::string_view(reinterpret_cast<const char*>(text.bytes.data()), text.bytes.size()));
  if (!meta) return failf("Méta V3D : {}", "V3D metadata: {}", meta.error());
  if (kV3dPreambleSize + meta_zlen + 4 > source.size()) {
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

// The order the tasks are handed out in: the largest first, so that no thread is left with a
// big one while the others have run out of work. A channel costs its stored bytes and the
// memory of its values, whatever their coding; the expansion of the dataset's segments (task
// `blobs.size()`, when asked) its times.
std::vector<std::size_t> largest_first(std::span<const BlobRef> blobs, std::size_t first_channel,
                                       const std::vector<ChanMeta>& metas,
                                       std::uint64_t segment_times, std::size_t tasks) {
  std::vector<std::uint64_t> weight(tasks, segment_times * 8);
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    weight[i] = blobs[i].raw_len;
    if (i >= first_channel && i - first_channel < metas.size()) {
      weight[i] += std::uint64_t{metas[i - first_channel].n} * 8;
    }
  }
  std::vector<std::size_t> order(tasks);
  for (std::size_t i = 0; i < tasks; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return weight[a] > weight[b]; });
  return order;
}

Result<Decoded> decode_blobs(const Source& source, std::span<const BlobRef> blobs, bool time_blob,
                             const TimeSegments* dataset_segments, std::vector<ChanMeta>& metas,
                             std::span<const std::size_t> time_owner, Samples& dataset_time,
                             std::size_t threads, const std::stop_token& stop) {
  const std::size_t first_channel_blob = time_blob ? 1 : 0;
  Decoded out;
  out.channels.resize(metas.size());
  // The dataset's segments are expanded beside the blobs rather than before them.
  const std::size_t tasks = blobs.size() + (dataset_segments ? 1 : 0);
  const std::vector<std::size_t> order =
      largest_first(blobs, first_channel_blob, metas,
                    dataset_segments ? segments_length(dataset_segments->segments) : 0, tasks);
  std::vector<Scratch> rooms(parallel_workers(tasks, threads));
  std::atomic<std::size_t> first_failure{std::numeric_limits<std::size_t>::max()};
  const auto decode_one = [&](std::size_t k, std::size_t worker) {
    const std::size_t i = order[k];
    if (stop.stop_requested()) return;
    if (i == blobs.size()) {
      dataset_time = expanded_segments(dataset_segments->segments);
      return;
    }
    if (i > first_failure.load(std::memory_order_relaxed)) return;
    bool failed = false;
    auto z = source.get(blobs[i].at, blobs[i].zlen, rooms[worker]);
    if (!z) {
      failed = true;
      if (i < first_channel_blob) {
        out.time.emplace(std::move(z).take_error());
      } else {
        out.channels[i - first_channel_blob].emplace(std::move(z).take_error());
      }
    } else if (i < first_channel_blob) {
      failed = !out.time.emplace(dataset_times_from_array(*z, blobs[i], dataset_time)).ok();
    } else {
      const std::size_t c = i - first_channel_blob;
      const bool expand_time = time_owner[c] == c;
      failed = !out.channels[c].emplace(decode_channel(metas[c], *z, blobs[i], expand_time)).ok();
    }
    if (!failed) return;
    std::size_t seen = first_failure.load();
    while (i < seen && !first_failure.compare_exchange_weak(seen, i)) {
    }
  };
  // Only memory can run out in a task (the rest fails as a Result); the tasks not yet started
  // are then skipped, so no slot can be trusted.
  if (!parallel_for(tasks, decode_one, threads)) {
    return failf("Décompression V3D échouée : {}", "V3D inflate failed: {}",
                 translate("mémoire insuffisante", "out of memory"));
  }
  if (stop.stop_requested()) return read_cancelled();
  return out;
}

Result<V3dSession> parse_v3d(const Source& source, std::string display, std::size_t threads,
                             const std::stop_token& stop = {}) {
  auto header = read_header(source);
  if (!header) return std::move(header).take_error();
  Meta& meta = *header;
  Scratch room;
  auto meta_zlen = source.get(8, 4, room);
  if (!meta_zlen) return std::move(meta_zlen).take_error();
  const std::uint64_t blobs_at = kV3dPreambleSize + load_u32(*meta_zlen, 0) + 4;

  // Dataset time base, the first blob when it is stored as an array.
  if (std::holds_alternative<TimeShared>(meta.time)) {
    return fail("Axe de temps du dataset marqué « partagé ».",
                "Dataset time axis marked as “shared”.");
  }
  const bool time_blob = std::holds_alternative<TimeArray>(meta.time);
  auto located = locate_blobs(source, blobs_at, meta.channels.size() + (time_blob ? 1 : 0));
  if (!located) return std::move(located).take_error();
  const std::vector<BlobRef>& blobs = *located;
  V3dSession out;
  Dataset& ds = out.dataset;
  if (const auto* segs = std::get_if<TimeSegments>(&meta.time)) {
    const std::uint64_t count = segments_length(segs->segments);
    if (count > dataset_time_limit(source.size())) {
      return failf("Méta V3D : axe de temps de {} valeurs, plus que le fichier ne peut en porter.",
                   "V3D metadata: a time axis of {} values, more than the file can carry.", count);
    }
  } else if (blobs.empty()) {
    return truncated_blob();
  }

  const std::vector<std::size_t> time_owner = segment_owners(meta.channels);
  auto run = decode_blobs(source, blobs, time_blob, std::get_if<TimeSegments>(&meta.time),
                          meta.channels, time_owner, ds.time, threads, stop);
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
    // The owner comes earlier in file order, so it is already in the table.
    if (time_owner[c] != c) ds.channels.back().time = ds.channels[time_owner[c]].time;
  }
  ds.source = std::move(display);
  ds.epoch_utc = meta.epoch_utc;
  ds.epoch_hint_utc = meta.epoch_hint_utc;
  out.laps = std::move(meta.laps);
  out.aliases = std::move(meta.aliases);
  return out;
}

}  // namespace

Result<V3dSession> parse_v3d_bytes(std::span<const std::uint8_t> bytes, std::string source,
                                   std::size_t threads) {
  return parse_v3d(Source(bytes), std::move(source), threads);
}

Result<V3dSession> read_v3d_file(const std::filesystem::path& path, std::size_t threads,
                                 std::stop_token stop) {
  auto file = FileReader::open(path);
  if (!file) return Source::cannot_read(file.error());
  if (!file->is_regular()) {
    // A pipe or a device cannot be read at offsets: read it whole.
    auto bytes = read_file_bytes(path);
    if (!bytes) return Source::cannot_read(bytes.error());
    return parse_v3d_bytes(*bytes, platform::path_display(path), threads);
  }
  return parse_v3d(Source(*file), platform::path_display(path), threads, stop);
}

}  // namespace vexo
