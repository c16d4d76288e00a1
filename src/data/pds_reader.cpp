/*
 * Turns the bytes of a PDS file into a Dataset of named, scaled channels. read_pds_bytes finds the
 * names table and the block index through the directory, groups the blocks by channel id, settles
 * types and conversions, repairs shifted offsets, then decodes. The order matters: block sizes
 * need the types, and the test of which blocks fit needs the repaired offsets. That test's total
 * chooses between parallel decoding and in-order decoding under one shared sample budget. Channels
 * whose blocks have the same shape use one time base.
 */
#include "data/pds_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "data/file_bytes.h"
#include "base/parallel_for.h"
#include "base/platform.h"
#include "base/read_cancelled.h"
#include "base/unicode.h"
#include "data/le_bytes.h"
#include "data/logger_text.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

using Bytes = std::span<const std::uint8_t>;

// A directory entry with this count or more is ignored.
constexpr std::uint64_t kMaxSectionCount = 10'000'000;
constexpr std::size_t kNameEntry = 304;
constexpr std::size_t kIndexRecord = 64;
// Seconds per unit of a block's start and interval: an interval of 100,000 is 0.01 s, or 100
// samples a second.
constexpr double kTick = 1e-7;
// π/180, one degree in radians.
constexpr double kDegree = 0.017453292519943295;

// `offset` is in bytes from the start of the file, and find_section returns only offsets that lie
// inside it.
struct Section {
  std::uint64_t count = 0;
  std::uint64_t offset = 0;
};

// The directory entry of the wanted kind with the largest count; the first wins a tie.
std::optional<Section> find_section(Bytes b, std::uint32_t kind) {
  std::optional<Section> best;
  // At most 256 entries of 32 bytes, from byte 144: group, kind, count at +8, offset at +16.
  for (std::uint64_t i = 0; i < 256; ++i) {
    const std::uint64_t e = 144 + 32 * i;
    if (e + 4 > b.size()) break;
    const std::uint32_t group = bytes::u32le_or0(b, e);
    const std::uint32_t k = bytes::u32le_or0(b, e + 4);
    const std::uint64_t count = bytes::u64le_or0(b, e + 8);
    const std::uint64_t offset = bytes::u64le_or0(b, e + 16);
    if (group == 1 && k == kind && count < kMaxSectionCount && offset < b.size() &&
        (!best || count > best->count)) {
      best = Section{count, offset};
    }
    // The next entry would end at e + 64, so entries after the first are read only when whole.
    if (e + 64 > b.size()) break;
  }
  return best;
}

// Stored codes 1 to 6 become the enumerators 0 to 5. Any other code gives nullopt, which lets the
// caller fall back on the conversion's type.
std::optional<PdsSampleType> type_from_code(std::uint8_t code) {
  if (code >= 1 && code <= 6) return static_cast<PdsSampleType>(code - 1);
  return std::nullopt;
}

// The caller must have checked that a whole sample lies at `p`. Every one of these types converts
// to double exactly.
double read_raw(const std::uint8_t* p, PdsSampleType t) {
  switch (t) {
    case PdsSampleType::Byte: return *p;
    case PdsSampleType::Int16: return bytes::load_le<std::int16_t>(p);
    case PdsSampleType::UInt16: return bytes::load_le<std::uint16_t>(p);
    case PdsSampleType::Int32: return bytes::load_le<std::int32_t>(p);
    case PdsSampleType::UInt32: return bytes::load_le<std::uint32_t>(p);
    case PdsSampleType::Single: return bytes::load_le<float>(p);
  }
  return 0.0;
}

// Clamping keeps an oversized size or offset huge, where a plain cast would wrap it to a small,
// plausible one.
std::uint32_t saturating_u32(std::uint64_t v) {
  return v > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                       : static_cast<std::uint32_t>(v);
}

// A channel's blocks and what its header entries say of it.
struct PdsChannel {
  // Also the channel's position in the names table.
  std::uint32_t id = 0;
  // In index order at first; sorted by start just before decoding.
  std::vector<PdsBlock> blocks;
  std::string name;  // as read (or chan_<id> beyond the names table)
  std::string unit;
  PdsSampleType type = PdsSampleType::UInt16;
  double scale = 1.0;
  double offset = 0.0;
};

// The radian rule: a scale that is a power of ten times π/180 delivers degrees instead.
void to_degrees_when_radian(PdsChannel& c) {
  // A scale of 0.0017453292519943295 gives s = 0.1 and p = −1; 0.1 / 10^−1 is 1, so the scale
  // becomes 0.1 and the offset is divided by π/180 as well. A scale of 1 gives s ≈ 57.3 and p = 2,
  // and 0.573 is too far from 1 to change anything.
  const double s = c.scale / kDegree;
  // Zero has no logarithm, and not-a-number would pass into the rounding.
  if (s == 0.0 || std::isnan(s)) return;
  const std::int32_t p = clamp_to_i32(round_half_away(std::log10(std::fabs(s))));
  // The tolerance is relative, so it is equally strict for every power of ten; the absolute value
  // lets negative scales qualify.
  if (std::fabs(std::fabs(s) / std::pow(10.0, p) - 1.0) < 1e-6) {
    c.scale = s;
    c.offset = c.offset / kDegree;
  }
}

// What of a channel's blocks decides its times: their starts, steps and counts, and which
// of them fit in the file.
struct BlockForm {
  // The sample width is left out, so channels of different types can share times. `fits` belongs
  // here because decode_blocks skips a block that does not fit, which changes the times.
  std::uint64_t start = 0;
  std::uint32_t interval = 0;
  std::uint32_t count = 0;
  bool fits = false;
  bool operator==(const BlockForm&) const = default;
};
using BlockShape = std::vector<BlockForm>;

// The hash only narrows the search: each lookup compares the shapes themselves too, so a collision
// cannot mix up two time bases.
std::size_t hash_shape(const BlockShape& shape) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto mix = [&](std::uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
  for (const BlockForm& f : shape) {
    mix(f.start);
    mix((std::uint64_t{f.interval} << 32) | f.count);
    mix(f.fits);
  }
  return static_cast<std::size_t>(h);
}

// A time base already built, and the block shape it was built from.
struct SharedBase {
  BlockShape shape;
  SharedTime times;
};

// The channel's samples that advance time, in block order, until the budget runs out; their
// times too unless the channel shares times already built from the same blocks.
template <bool kTimes>
void decode_blocks(Bytes b, const PdsChannel& c, std::uint64_t t_min, Samples& values,
                   Samples* times, std::uint64_t& budget) {
  // `values` and `times` grow together, which keeps them equally long even when the budget stops
  // the loop.
  const std::uint64_t width = pds_sample_width(c.type);
  double last = -std::numeric_limits<double>::infinity();
  for (const PdsBlock& blk : c.blocks) {
    // Computed in 64 bits, so a large offset cannot wrap; a block that runs past the end is
    // skipped whole.
    if (std::uint64_t{blk.offset} + width * blk.count > b.size()) continue;
    // t_min is the smallest start of all blocks kept from the index, so this unsigned difference
    // cannot wrap.
    const double base = static_cast<double>(blk.start - t_min) * kTick;
    const double interval = blk.interval;
    const std::uint8_t* p = b.data() + blk.offset;
    for (std::uint32_t l = 0; l < blk.count && budget > 0; ++l) {
      // Formed from the sample number rather than summed step by step, so rounding errors do not
      // pile up over a long block.
      const double t = (interval * l) * kTick + base;
      // Keeps time strictly rising where blocks overlap. If one block covers 0 to 0.09 s in steps
      // of 0.01 and the next starts at 0.055, the samples at 0.055 to 0.085 are dropped and 0.095
      // is the first one kept. Dropped samples do not use up the budget.
      if (!(t > last)) continue;
      if constexpr (kTimes) times->push_back(t);
      values.push_back(read_raw(p + std::size_t{l} * width, c.type) * c.scale + c.offset);
      last = t;
      --budget;
    }
  }
}

// One channel's samples with the budget shared in file order: a hostile file's overlapping
// blocks stop where the budget runs out, and only channels read whole lend their times.
Channel decode_channel_in_order(Bytes b, const PdsChannel& c, std::uint64_t t_min,
                                std::uint64_t fitting, std::uint64_t& sample_budget,
                                std::unordered_multimap<std::size_t, SharedBase>& time_bases) {
  const std::uint64_t width = pds_sample_width(c.type);
  BlockShape shape;
  for (const PdsBlock& blk : c.blocks) {
    shape.push_back({blk.start, blk.interval, blk.count,
                     std::uint64_t{blk.offset} + width * blk.count <= b.size()});
  }
  Channel ch;
  // Channels whose fitting blocks start, step and count alike get the very same times:
  // the first one's time base serves them all.
  const std::size_t shape_hash = hash_shape(shape);
  const SharedTime* shared = nullptr;
  for (auto [it, last] = time_bases.equal_range(shape_hash); it != last; ++it) {
    // Times longer than the remaining budget cannot be borrowed: the values would stop early and
    // the two would differ in length.
    if (it->second.shape == shape && it->second.times->size() <= sample_budget) shared = &it->second.times;
  }
  // An upper bound on what can be kept, so neither buffer has to grow while decoding.
  const auto room = static_cast<std::size_t>(std::min(fitting, sample_budget));
  ch.values = fresh_sample_room(room);
  if (shared) {
    ch.time = *shared;
    decode_blocks<false>(b, c, t_min, ch.values, nullptr, sample_budget);
  } else {
    Samples& times = ch.time.emplace();
    times = fresh_sample_room(room);
    decode_blocks<true>(b, c, t_min, ch.values, &times, sample_budget);
    if (times.capacity() > times.size()) times.shrink_to_fit();
    // A channel the budget cut short has times no other channel would have.
    if (!times.empty() && sample_budget > 0) time_bases.emplace(shape_hash, SharedBase{std::move(shape), ch.time});
  }
  if (ch.values.capacity() > ch.values.size()) {
    // Samples that did not advance time were reserved for: give the room back before the
    // next channel reserves its own.
    ch.values.shrink_to_fit();
  }
  return ch;
}

}  // namespace

// Reads little-endian units up to the first zero unit or the end of the field, then trims the
// text; an odd last byte is ignored.
std::string read_utf16_text(Bytes w) {
  std::string out;
  std::size_t i = 0;
  const auto unit_at = [&](std::size_t k) { return static_cast<char16_t>(w[k] | (w[k + 1] << 8)); };
  while (i + 2 <= w.size()) {
    const char16_t u = unit_at(i);
    if (u == 0) break;
    i += 2;
    // A high surrogate joins the low one after it: D83D and DE00 give 10000 + (3D << 10) + 200 =
    // 1F600, all in hex. Without a partner it becomes one replacement character, and the unit
    // after it is read afresh.
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 2 <= w.size()) {
        const char16_t lo = unit_at(i);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          i += 2;
          unicode::append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(lo) - 0xDC00));
          continue;
        }
      }
      unicode::append_utf8(out, U'\uFFFD');
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      unicode::append_utf8(out, U'\uFFFD');
    } else {
      unicode::append_utf8(out, u);
    }
  }
  return std::string(unicode::trim(out));
}

void retain_blocks_with_interval(std::vector<PdsBlock>& blocks, std::uint32_t interval) {
  std::erase_if(blocks, [&](const PdsBlock& b) { return b.interval != interval; });
}

std::optional<double> pds_header_date(Bytes b) {
  // The eight 16-bit words fill bytes 24 to 39. The third, f[2], is not used.
  if (b.size() < 40) return std::nullopt;
  std::uint16_t f[8];
  for (int i = 0; i < 8; ++i) f[i] = bytes::u16le(b, 24 + 2 * i);
  const int year = f[0];
  const unsigned month = f[1], day = f[3], hour = f[4], minute = f[5], second = f[6], ms = f[7];
  if (year < 2000 || year > 2100 || !is_valid_date(year, month, day) || hour >= 24 || minute >= 60 ||
      second >= 60) {
    return std::nullopt;
  }
  // 1000 to 1999 ms are accepted only in second 59, and the sum below then carries them into the
  // next minute.
  if (ms > 1999 || (ms > 999 && second != 59)) return std::nullopt;
  // Whole microseconds up to the final division, so the result is rounded only once.
  const std::int64_t us = utc_seconds(year, month, day, hour, minute, second) * 1'000'000 + std::int64_t{ms} * 1000;
  return static_cast<double>(us) / 1e6;
}

// Returns pairs of a position in `refs` and its new offset. With offsets 900, 1000, 1100, 1300 and
// sizes 100, 200, 300, 400 the gaps are 100, 100, 200: from element 1 on, each equals the size
// before it. Elements 1 to 3 move to 1000 + 100 = 1100, 1100 + 200 = 1300 and 1300 + 300 = 1600;
// element 0 stays.
std::vector<std::pair<std::size_t, std::uint32_t>> shifted_block_repairs(std::vector<PdsBlockRef> refs) {
  // In a shifted run each block records the offset of the block stored before it: the gap
  // after element i then equals the size of element i − 1 rather than its own size.
  std::vector<std::size_t> order(refs.size());
  // Indices are sorted instead of `refs`, so that the fixes can name the caller's own positions.
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return refs[a].offset < refs[b].offset; });
  const std::size_t n = order.size();
  const auto off = [&](std::size_t i) { return std::uint64_t{refs[order[i]].offset}; };
  const auto size = [&](std::size_t i) { return std::uint64_t{refs[order[i]].size}; };
  const auto gap = [&](std::size_t i) { return off(i + 1) - off(i); };  // sorted: never negative

  std::vector<std::pair<std::size_t, std::uint32_t>> fixes;
  // Element 0 has no block before it to compare with, so no run starts there.
  std::size_t i = 1;
  while (i < n) {
    if (!(i + 1 < n && gap(i) == size(i - 1))) {
      ++i;
      continue;
    }
    // Blocks of equal size pass the shifted test even when their offsets are right. At least one
    // gap must therefore contradict the block's own size before the run is moved.
    bool mismatch = gap(i) != size(i);
    std::size_t j = i + 1;
    std::size_t e = 0;
    while (true) {
      // The last element has no gap of its own and joins the run that reaches it.
      if (j + 1 >= n) {
        e = n - 1;
        break;
      }
      if (gap(j) != size(j - 1)) {
        e = j - 1;
        break;
      }
      mismatch = mismatch || gap(j) != size(j);
      ++j;
    }
    // At least three elements are needed, so one or two chance matches move nothing.
    if (mismatch && e - i >= 2) {
      for (std::size_t k = i; k <= e; ++k) fixes.emplace_back(order[k], saturating_u32(off(k) + size(k - 1)));
    }
    // j is past i, so the scan advances; it is either the element that broke the run or the last
    // one.
    i = j;
  }
  return fixes;
}

Result<Dataset> read_pds_file(const std::filesystem::path& path, std::stop_token stop) {
  auto file = FileBytes::read(path, stop);
  // A cancelled read keeps its own error, so the caller can tell it from a file that could not be
  // opened.
  if (!file && is_read_cancelled(file.error())) return std::move(file).take_error();
  if (!file) return Err(cannot_open_error(file.error()));
  return read_pds_bytes(platform::path_display(path), file->bytes());
}

Result<Dataset> read_pds_bytes(std::string_view path_text, Bytes b) {
  if (b.size() < 4 || bytes::u32le(b, 0) != 1) {
    return Err(translate("Fichier PDS non reconnu (magic ≠ 1).", "Unrecognised PDS file (magic ≠ 1)."));
  }
  const auto names_sec = find_section(b, 3);
  if (!names_sec) return Err("Table des noms (1/3) introuvable.");
  const auto index_sec = find_section(b, 1);
  if (!index_sec) {
    return Err(translate("Index maître des données (1/1) introuvable.", "Master data index (1/1) not found."));
  }

  // Entries past the end of the file are empty: only those that start inside it are stored,
  // so a hostile count costs nothing.
  const std::uint64_t names_count = names_sec->count;
  std::vector<PdsNameEntry> names;
  {
    // Rounded up, so an entry that starts inside the file but is cut off by its end still gets a
    // slot.
    const std::uint64_t room = (b.size() - names_sec->offset + kNameEntry - 1) / kNameEntry;
    names.resize(static_cast<std::size_t>(std::min(names_count, room)));
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::uint64_t e = names_sec->offset + kNameEntry * k;
      // Each field is read only when the file holds all of it, so a cut-off last entry may have a
      // name and no unit.
      if (e + 168 <= b.size()) names[k].name = read_utf16_text(b.subspan(e + 8, 160));
      if (e + 296 <= b.size()) names[k].unit = read_utf16_text(b.subspan(e + 176, 120));
      if (e + 208 < b.size()) names[k].sample_type = type_from_code(b[e + 208]);
    }
  }
  const PdsNameEntry empty_entry;
  // Null means the id is beyond the table's stated count; an entry within the count but past the
  // end of the file reads as empty instead.
  const auto entry = [&](std::uint64_t k) -> const PdsNameEntry* {
    if (k >= names_count) return nullptr;
    return k < names.size() ? &names[k] : &empty_entry;
  };

  const PcodeConversions conversions = read_pcode_conversions(b);

  std::vector<PdsChannel> channels;
  std::unordered_map<std::uint32_t, std::size_t> by_id;
  std::uint64_t t_min = std::numeric_limits<std::uint64_t>::max();
  for (std::uint64_t j = 0; j < index_sec->count; ++j) {
    const std::uint64_t r = index_sec->offset + kIndexRecord * j;
    // Only the start must be present. Later fields cut off by the end of the file read as 0, and a
    // zero interval or count drops the block just below.
    if (r + 24 > b.size()) break;
    PdsBlock blk;
    blk.start = bytes::u64le(b, r + 16);
    blk.interval = bytes::u32le_or0(b, r + 24);
    blk.count = bytes::u32le_or0(b, r + 28);
    blk.offset = bytes::u32le_or0(b, r + 56);
    const std::uint32_t id = bytes::u32le_or0(b, r + 68);
    if (blk.interval == 0 || blk.count == 0) continue;
    // Channels are numbered by their first usable block, which also sets their order in the
    // dataset.
    auto [it, fresh] = by_id.try_emplace(id, channels.size());
    if (fresh) channels.push_back(PdsChannel{id, {}, {}, {}, {}, 1.0, 0.0});
    channels[it->second].blocks.push_back(blk);
    // Skipped blocks must not move the origin. Blocks dropped later for their interval still count
    // here, so the origin is common to the whole file.
    t_min = std::min(t_min, blk.start);
  }
  if (channels.empty()) {
    return Err(translate("Aucun canal loggé exploitable dans le PDS.", "No usable logged channel in the PDS."));
  }

  for (PdsChannel& c : channels) {
    const PdsNameEntry* e = entry(c.id);
    c.name = e ? e->name : fmt::format("chan_{}", c.id);
    if (e) c.unit = e->unit;
    // Looked up by the name as read, before the unit or a number is added to it.
    const auto conv = conversions.find(c.name);
    if (conv != conversions.end()) {
      c.scale = conv->second.scale;
      c.offset = conv->second.offset;
    }
    // The names table has the first say on the type, then the conversion record, then UInt16. This
    // has to be settled before block sizes are computed below.
    c.type = e && e->sample_type ? *e->sample_type
             : conv != conversions.end() ? conv->second.sample_type
                                         : PdsSampleType::UInt16;
  }

  {
    // Blocks of all channels go into one list, because neighbours in the file may belong to
    // different channels. The repair works on a copy, so `refs` still maps each fix back to its
    // channel and block.
    std::vector<PdsBlockRef> refs;
    for (std::size_t ci = 0; ci < channels.size(); ++ci) {
      const std::uint64_t width = pds_sample_width(channels[ci].type);
      for (std::size_t p = 0; p < channels[ci].blocks.size(); ++p) {
        const PdsBlock& blk = channels[ci].blocks[p];
        refs.push_back({blk.offset, saturating_u32(blk.count * width), ci, p});
      }
    }
    for (const auto& [ref, offset] : shifted_block_repairs(refs)) {
      channels[refs[ref].channel].blocks[refs[ref].position].offset = offset;
    }
  }

  double duration = 0.0;
  for (const PdsChannel& c : channels) {
    for (const PdsBlock& blk : c.blocks) {
      // The last sample lies count − 1 steps after the start: 101 samples at 0.01 s end 1 s after
      // it. Every indexed block counts, even one that is not decoded later.
      duration = std::max(duration, static_cast<double>(blk.start - t_min) * kTick +
                                        static_cast<double>(blk.interval) * (blk.count - 1.0) * kTick);
    }
  }
  // A file with a single sample would otherwise have an empty time range.
  duration = std::max(duration, 1e-6);

  // These are views into `names`, which must stay unchanged while the set is in use.
  std::unordered_set<std::string_view> table_names;
  for (const PdsNameEntry& e : names) table_names.insert(e.name);
  // Entries past the end of the file were not stored but count as empty names.
  if (names.size() < names_count) table_names.insert(std::string_view());

  // Decoded samples never outnumber the file's bytes in a sound file; overlapping blocks of
  // a hostile one stop there instead of multiplying the memory used.
  std::uint64_t sample_budget = b.size();
  Dataset ds;
  ds.source = std::string(path_text);
  ds.time = {0.0, duration};
  std::unordered_map<std::string, unsigned> final_names;
  std::unordered_multimap<std::size_t, SharedBase> time_bases;
  // The blocks each channel reads, in time order, and the samples of them that fit.
  std::vector<std::uint64_t> fitting_of(channels.size(), 0);
  std::uint64_t total_fitting = 0;
  for (std::size_t ci = 0; ci < channels.size(); ++ci) {
    PdsChannel& c = channels[ci];
    // A channel may have blocks at several rates. Only the finest is kept, and coarser blocks go
    // even where they alone cover a stretch of time.
    const std::uint32_t smallest =
        std::min_element(c.blocks.begin(), c.blocks.end(), [](const PdsBlock& a, const PdsBlock& b) {
          return a.interval < b.interval;
        })->interval;
    retain_blocks_with_interval(c.blocks, smallest);
    // At equal starts the longer block comes first; the shorter one then brings no later time and
    // adds nothing. decode_blocks relies on this order, since it drops whatever does not advance
    // time.
    std::stable_sort(c.blocks.begin(), c.blocks.end(), [](const PdsBlock& a, const PdsBlock& b) {
      return a.start != b.start ? a.start < b.start : a.count > b.count;
    });
    to_degrees_when_radian(c);
    const std::uint64_t width = pds_sample_width(c.type);
    // The same fit test as in decode_blocks, so this is an upper bound on what it can keep.
    for (const PdsBlock& blk : c.blocks) {
      if (std::uint64_t{blk.offset} + width * blk.count <= b.size()) fitting_of[ci] += blk.count;
    }
    total_fitting += fitting_of[ci];
  }
  std::vector<Channel> decoded(channels.size());
  // In a sound file the budget cannot run out (strictly fewer fitting samples than bytes), so
  // the channels are independent and decode side by side; otherwise in order, the budget
  // deciding where reading stops.
  if (total_fitting < b.size()) {
    // The leader is the first channel with a given shape and the only one of its group to build
    // times; the others decode values alone.
    std::vector<std::optional<std::size_t>> leader_of(channels.size());
    std::unordered_multimap<std::size_t, std::pair<BlockShape, std::size_t>> leaders;
    for (std::size_t ci = 0; ci < channels.size(); ++ci) {
      const PdsChannel& c = channels[ci];
      const std::uint64_t width = pds_sample_width(c.type);
      BlockShape shape;
      for (const PdsBlock& blk : c.blocks) {
        shape.push_back({blk.start, blk.interval, blk.count,
                         std::uint64_t{blk.offset} + width * blk.count <= b.size()});
      }
      const std::size_t shape_hash = hash_shape(shape);
      for (auto [it, last] = leaders.equal_range(shape_hash); it != last; ++it) {
        if (it->second.first == shape) leader_of[ci] = it->second.second;
      }
      if (!leader_of[ci]) leaders.emplace(shape_hash, std::pair{std::move(shape), ci});
    }
    // Each task writes only its own entry of `decoded`. The local budget cannot run out, because
    // the fitting samples of all channels together are fewer than the bytes.
    const auto done = parallel_for(channels.size(), [&](std::size_t ci) {
      Channel& ch = decoded[ci];
      std::uint64_t budget = b.size();
      const auto room = static_cast<std::size_t>(fitting_of[ci]);
      ch.values = fresh_sample_room(room);
      if (leader_of[ci]) {
        decode_blocks<false>(b, channels[ci], t_min, ch.values, nullptr, budget);
      } else {
        Samples& times = ch.time.emplace();
        times = fresh_sample_room(room);
        decode_blocks<true>(b, channels[ci], t_min, ch.values, &times, budget);
        if (times.capacity() > times.size()) times.shrink_to_fit();
      }
      if (ch.values.capacity() > ch.values.size()) ch.values.shrink_to_fit();
    });
    if (!done) return Err(done.error());
    // Times are handed over only after all tasks have ended, since a leader may finish after the
    // channels that follow it.
    for (std::size_t ci = 0; ci < channels.size(); ++ci) {
      if (leader_of[ci]) decoded[ci].time = decoded[*leader_of[ci]].time;
    }
  } else {
    for (std::size_t ci = 0; ci < channels.size(); ++ci) {
      decoded[ci] = decode_channel_in_order(b, channels[ci], t_min, fitting_of[ci], sample_budget,
                                            time_bases);
    }
  }
  for (std::size_t ci = 0; ci < channels.size(); ++ci) {
    const PdsChannel& c = channels[ci];
    Channel& ch = decoded[ci];
    // Channels without a sample are left out before naming, so they do not take a name from
    // another one.
    if (ch.values.empty()) continue;

    std::string name = c.name;
    if (name.empty()) name = fmt::format("chan_{}", c.id);
    // "Raw Speed Rx" becomes "Speed" when the table has that name. The length test keeps out "Raw
    // Rx", where both ends share one space and size − 7 would wrap.
    if (name.size() >= 7 && name.starts_with("Raw ") && name.ends_with(" Rx")) {
      const std::string_view mid = std::string_view(name).substr(4, name.size() - 7);
      if (table_names.contains(mid)) name = mid.empty() ? fmt::format("chan_{}", c.id) : std::string(mid);
    }
    if (!c.unit.empty()) name = fmt::format("{} ({})", name, c.unit);
    // The first channel keeps the plain name; a later one with the same name and unit gets its id,
    // as in "Speed (km/h) #12".
    if (++final_names[name] > 1) name = fmt::format("{} #{}", name, c.id);
    ch.name = std::move(name);
    ds.channels.push_back(std::move(ch));
  }
  if (ds.channels.empty()) {
    return Err(translate("Aucun échantillon lisible dans le PDS.", "No readable sample in the PDS."));
  }
  // The date is only a hint: a header without a valid one leaves it empty and the read still
  // succeeds.
  ds.epoch_hint_utc = pds_header_date(b);
  return ds;
}

}  // namespace vexo
