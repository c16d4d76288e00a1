/*
 * Joins the separate tables of a track into one list of samples in chunk order. Each reader checks
 * its box's length before it touches the entries, and the first error ends the work. The size
 * table is read before the durations and sync flags, because its count sets how long those two
 * lists are. The final walk takes the samples per chunk from the runs and keeps running sums for
 * the offset and decode time.
 */
#include "kelo-mp4/sample_table.h"

#include <algorithm>

namespace kelo::mp4 {

namespace {

using Inconsistent = err::InconsistentSampleTable;

// Gives the payload of the first box of that type, so later duplicates are ignored. The result is
// a span and owns nothing.
std::optional<Bytes> child(Bytes stbl, const FourCC& f) {
  Mp4BoxCursor c{stbl};
  while (auto box = next_mp4_box(c)) {
    if (box->fourcc == f) return box->payload;
  }
  return std::nullopt;
}

// Whether `count` entries of `width` bytes from `start` fit, in 64-bit arithmetic.
bool entries_fit(Bytes p, std::uint64_t start, std::uint64_t count, std::uint64_t width) {
  // Dividing the room left avoids the overflow that count * width could give, and the first test
  // keeps the subtraction from wrapping. With 20 bytes, start 12 and width 4, at most 2 entries
  // fit.
  return start <= p.size() && count <= (p.size() - start) / width;
}

struct Sizes {
  std::uint32_t count = 0;
  // Nonzero when all samples share this size; when zero, the size must be looked up in the list
  // below.
  std::uint32_t uniform = 0;
  std::vector<std::uint32_t> each;  // empty when uniform
};

std::variant<Sizes, Mp4Error> read_stsz(Bytes p, std::uint64_t byte_limit) {
  // The tests go from short to long so that the error names the first word that is cut off.
  if (p.size() < 4) return Inconsistent{"stsz header"};
  if (p.size() < 8) return Inconsistent{"stsz uniform"};
  if (p.size() < 12) return Inconsistent{"stsz count"};
  Sizes s;
  s.uniform = be32(p.data() + 4);
  s.count = be32(p.data() + 8);
  // With a limit of 1000 bytes and a uniform size of 300, a count of 50 becomes 3.
  if (s.uniform != 0) {
    // Samples of a uniform size cannot outnumber what the file could hold.
    s.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(s.count, byte_limit / s.uniform));
    return s;
  }
  // Tested before the resize, so a count that the payload cannot back allocates nothing.
  if (!entries_fit(p, 12, s.count, 4)) return Inconsistent{"stsz entry"};
  s.each.resize(s.count);
  // The ull suffix keeps the offset in 64 bits; in 32 bits it would wrap from i = 2^30.
  for (std::uint32_t i = 0; i < s.count; ++i) s.each[i] = be32(p.data() + 12 + 4ull * i);
  return s;
}

// Compact sizes: field size (4, 8 or 16 bits) in the low byte of the word at 4, count at 8.
std::variant<Sizes, Mp4Error> read_stz2(Bytes p) {
  if (p.size() < 4) return Inconsistent{"stsz header"};
  if (p.size() < 8) return Inconsistent{"stsz uniform"};
  if (p.size() < 12) return Inconsistent{"stsz count"};
  const unsigned bits = p[7];
  Sizes s;
  s.count = be32(p.data() + 8);
  if (bits != 4 && bits != 8 && bits != 16) return Inconsistent{"stsz entry"};
  // Rounded up to whole bytes: 3 samples of 4 bits make 12 bits, which need 2 bytes.
  const std::uint64_t bytes_needed = (std::uint64_t{s.count} * bits + 7) / 8;
  if (bytes_needed > p.size() - 12) return Inconsistent{"stsz entry"};
  s.each.resize(s.count);
  const std::uint8_t* d = p.data() + 12;
  for (std::uint32_t i = 0; i < s.count; ++i) {
    if (bits == 16) {
      s.each[i] = be16(d + 2ull * i);
    } else if (bits == 8) {
      s.each[i] = d[i];
    } else {
      // Two sizes share a byte, high half first: 0xA3 gives 10 for the even index and 3 for the
      // odd one.
      const std::uint8_t b = d[i / 2];
      s.each[i] = (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
    }
  }
  return s;
}

// A stco box wins over co64, and a damaged stco is an error rather than a reason to try co64. Both
// end up as 64-bit offsets.
std::variant<std::vector<std::uint64_t>, Mp4Error> read_chunk_offsets(Bytes stbl) {
  std::vector<std::uint64_t> out;
  if (auto stco = child(stbl, fourcc("stco"))) {
    const Bytes p = *stco;
    if (p.size() < 4) return Inconsistent{"stco header"};
    if (p.size() < 8) return Inconsistent{"stco count"};
    const std::uint32_t n = be32(p.data() + 4);
    if (!entries_fit(p, 8, n, 4)) return Inconsistent{"stco entry"};
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) out[i] = be32(p.data() + 8 + 4ull * i);
    return out;
  }
  if (auto co64 = child(stbl, fourcc("co64"))) {
    const Bytes p = *co64;
    if (p.size() < 4) return Inconsistent{"co64 header"};
    if (p.size() < 8) return Inconsistent{"co64 count"};
    const std::uint32_t n = be32(p.data() + 4);
    if (!entries_fit(p, 8, n, 8)) return Inconsistent{"co64 entry"};
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) out[i] = be64(p.data() + 8 + 8ull * i);
    return out;
  }
  return Inconsistent{"no stco or co64"};
}

// Holds from first_chunk, counted from 1, up to the chunk before the next run's first_chunk.
struct Run {
  std::uint32_t first_chunk;
  std::uint32_t samples_per_chunk;
};

std::variant<std::vector<Run>, Mp4Error> read_stsc(Bytes p) {
  if (p.size() < 4) return Inconsistent{"stsc header"};
  if (p.size() < 8) return Inconsistent{"stsc count"};
  const std::uint32_t n = be32(p.data() + 4);
  // Each entry is 12 bytes but only its first 8 must be present.
  if (n > 0 && !(8 + 12ull * (n - 1) + 8 <= p.size())) return Inconsistent{"stsc entry"};
  std::vector<Run> runs(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    // The third word of an entry is never read, so the last entry may lack it: two entries need 8
    // + 12 + 8 = 28 bytes.
    const std::uint8_t* e = p.data() + 8 + 12ull * i;
    runs[i] = {be32(e), be32(e + 4)};
  }
  return runs;
}

// Expands pairs of count and duration to exactly sample_count values. Pairs (2, 100) and (5, 50)
// with four samples give 100, 100, 50, 50; with nine samples, the last 50 is repeated to fill the
// list. Without any pair the durations are 0.
std::variant<std::vector<std::uint32_t>, Mp4Error> read_stts(Bytes p, std::uint32_t sample_count) {
  if (p.size() < 4) return Inconsistent{"stts header"};
  if (p.size() < 8) return Inconsistent{"stts count"};
  const std::uint32_t n = be32(p.data() + 4);
  if (!entries_fit(p, 8, n, 8)) return Inconsistent{"stts entry"};
  std::vector<std::uint32_t> durations;
  durations.reserve(sample_count);
  std::uint32_t last = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* e = p.data() + 8 + 8ull * i;
    const std::uint32_t count = be32(e);
    last = be32(e + 4);
    // Cannot wrap, since each insert is cut to the room left.
    const std::uint64_t room = sample_count - durations.size();
    durations.insert(durations.end(), std::min<std::uint64_t>(count, room), last);
  }
  durations.resize(sample_count, last);
  return durations;
}

}  // namespace

std::variant<std::vector<bool>, Mp4Error> read_sync_samples(Bytes stbl,
                                                            std::uint32_t sample_count) {
  auto stss = child(stbl, fourcc("stss"));
  // No stss box means that every sample is a sync sample, whereas a box with zero entries marks
  // none.
  if (!stss) return std::vector<bool>(sample_count, true);
  const Bytes p = *stss;
  if (p.size() < 4) return Inconsistent{"stss header"};
  if (p.size() < 8) return Inconsistent{"stss count"};
  const std::uint32_t n = be32(p.data() + 4);
  if (!entries_fit(p, 8, n, 4)) return Inconsistent{"stss entry"};
  std::vector<bool> flags(sample_count, false);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t k = be32(p.data() + 8 + 4ull * i);
    // Sample numbers start at 1, so k = 1 sets flags[0]; zero and numbers past the end are skipped
    // without an error.
    if (k >= 1 && k <= sample_count) flags[k - 1] = true;
  }
  return flags;
}

std::variant<std::vector<Mp4Sample>, Mp4Error> parse_sample_tables(Bytes stbl,
                                                                   std::uint64_t byte_limit) {
  auto stsz = child(stbl, fourcc("stsz"));
  auto stz2 = stsz ? std::nullopt : child(stbl, fourcc("stz2"));
  if (!stsz && !stz2) return Inconsistent{"no stsz"};
  auto stts = child(stbl, fourcc("stts"));
  if (!stts) return Inconsistent{"no stts"};
  auto stsc = child(stbl, fourcc("stsc"));
  if (!stsc) return Inconsistent{"no stsc"};

  auto sizes_or = stsz ? read_stsz(*stsz, byte_limit) : read_stz2(*stz2);
  if (auto* e = std::get_if<Mp4Error>(&sizes_or)) return *e;
  const Sizes sizes = std::move(std::get<Sizes>(sizes_or));
  auto offsets_or = read_chunk_offsets(stbl);
  if (auto* e = std::get_if<Mp4Error>(&offsets_or)) return *e;
  const auto& chunk_offsets = std::get<std::vector<std::uint64_t>>(offsets_or);
  auto runs_or = read_stsc(*stsc);
  if (auto* e = std::get_if<Mp4Error>(&runs_or)) return *e;
  const auto& runs = std::get<std::vector<Run>>(runs_or);
  // Uses the count after read_stsz may have lowered it, so all per-sample lists agree in length.
  auto durations_or = read_stts(*stts, sizes.count);
  if (auto* e = std::get_if<Mp4Error>(&durations_or)) return *e;
  const auto& durations = std::get<std::vector<std::uint32_t>>(durations_or);
  auto sync_or = read_sync_samples(stbl, sizes.count);
  if (auto* e = std::get_if<Mp4Error>(&sync_or)) return *e;
  const auto& sync = std::get<std::vector<bool>>(sync_or);

  std::vector<Mp4Sample> samples;
  samples.reserve(sizes.count);
  std::uint64_t time = 0;
  std::size_t run = 0;
  // Stops when either chunks or samples run out, so the result can be shorter than sizes.count.
  for (std::size_t ci = 0; ci < chunk_offsets.size() && samples.size() < sizes.count; ++ci) {
    const std::uint64_t chunk = ci + 1;
    // Stays 0 when there are no runs or the chunk comes before the first one, and such a chunk
    // adds no samples.
    std::uint64_t per_chunk = 0;
    if (!runs.empty() && runs[0].first_chunk <= chunk) {
      // Chunk numbers only grow, so the scan resumes where the previous chunk left it.
      while (run + 1 < runs.size() && runs[run + 1].first_chunk <= chunk) ++run;
      // With runs starting at chunks 1 and 4, chunks 1 to 3 use the first run and later ones the
      // second.
      per_chunk = runs[run].samples_per_chunk;
    }
    // Samples lie back to back within a chunk, and each chunk starts again from its own offset,
    // while time runs on across chunks.
    std::uint64_t offset = chunk_offsets[ci];
    for (std::uint64_t k = 0; k < per_chunk && samples.size() < sizes.count; ++k) {
      const auto i = static_cast<std::uint32_t>(samples.size());
      Mp4Sample s;
      s.offset = offset;
      s.decode_time = time;
      s.index = i;
      // The list is empty for a uniform size, so it must not be indexed then.
      s.size = sizes.uniform != 0 ? sizes.uniform : sizes.each[i];
      s.duration = durations[i];
      s.is_sync = sync[i];
      samples.push_back(s);
      offset += s.size;
      time += s.duration;
    }
  }
  return samples;
}

}  // namespace kelo::mp4
