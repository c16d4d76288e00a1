// Writing a V3D file:
//   dataset time representation → per channel, on the compression threads, largest first:
//   encoding, own-time representation, raw blob, deflate → header JSON from the choices →
//   header deflated → one buffer of exactly the file's size, the blobs placed in it by the
//   threads → temporary file renamed over the path.

#include "data/v3d_writer.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "base/atomic_file.h"
#include "base/parallel_for.h"
#include "base/platform.h"
#include "data/compression.h"
#include "data/v3d_encoding.h"
#include "data/v3d_format.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

constexpr std::uint64_t kFieldMax = std::numeric_limits<std::uint32_t>::max();
constexpr int kLevel = 6;

void put_u32(std::vector<std::uint8_t>& out, std::uint64_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  std::uint8_t b[4];
  std::memcpy(b, &u, 4);
  out.insert(out.end(), b, b + 4);
}

// One array of the file, deflated.
struct Packed {
  std::uint64_t raw_len = 0;
  DeflatedBytes z;
};

// What the threads hand back for one channel.
struct ChannelPlan {
  std::uint32_t n = 0;
  ValEnc enc = EncF64{};
  TimeAxis time = TimeShared{};
  Packed blob;
  bool too_large = false;  // its raw blob would not fit a 32-bit length; nothing was built
};

std::span<const std::uint8_t> as_bytes(std::span<const double> v) {
  return {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * 8};
}

Packed pack(std::span<const std::uint8_t> raw) {
  return Packed{raw.size(), deflate_zlib_untrimmed(raw, kLevel)};
}

// The values (and own times) to store: with an own time base only the pairs are stored, since
// unpaired samples have no time to be shown at and a file whose counts disagree would be
// refused on reading.
std::size_t stored_count(const Channel& ch) {
  return ch.time ? std::min(ch.values.size(), ch.time->size()) : ch.values.size();
}

// The raw blob of a channel, built in room that one compression thread keeps from blob to
// blob, so that its pages are touched once per save and not once per channel.
ChannelPlan plan_channel(const Channel& ch, std::vector<std::uint8_t>& room) {
  const std::size_t m = stored_count(ch);
  const std::span<const double> values = std::span<const double>(ch.values).first(m);
  std::span<const double> times;
  ChannelPlan plan;
  if (ch.time) {
    times = std::span<const double>(*ch.time).first(m);
    plan.time = split_time_segments(times);
  }
  plan.n = static_cast<std::uint32_t>(m);
  plan.enc = choose_value_encoding(values);
  const bool times_in_blob = std::holds_alternative<TimeArray>(plan.time);
  const std::uint64_t raw_len =
      std::uint64_t{m} * value_width(plan.enc) + (times_in_blob ? std::uint64_t{m} * 8 : 0);
  if (raw_len > kFieldMax) {
    plan.too_large = true;
    return plan;
  }
  // 8-byte values alone are their own raw blob: compressed where they lie.
  if (std::holds_alternative<EncF64>(plan.enc) && !times_in_blob) {
    plan.blob = pack(as_bytes(values));
    return plan;
  }
  room.clear();
  encode_values(values, plan.enc, room);
  if (times_in_blob) encode_values(times, EncF64{}, room);
  plan.blob = pack(room);
  return plan;
}

// Only memory can run out in the threads' work.
Error out_of_memory() {
  return Err(translate("Écriture impossible : mémoire insuffisante.",
                       "Cannot write file: out of memory."));
}

std::string too_large_text(std::string_view what) {
  return fmt::format(
      fmt::runtime(translate("Écriture impossible : {} dépasse la taille d'un tableau V3D (4 Gio).",
                             "Cannot write file: {} exceeds the size of a V3D array (4 GiB).")),
      what);
}

std::string channel_label(const std::string& name) {
  return fmt::format(fmt::runtime(translate("le canal « {} »", "channel “{}”")), name);
}

// Counts a 32-bit field cannot hold; checked before any array is built.
std::optional<std::string> too_many(const Dataset& ds, bool time_blob) {
  if (time_blob && std::uint64_t{ds.time.size()} * 8 > kFieldMax) {
    return too_large_text(translate("l'axe de temps", "the time axis"));
  }
  for (const Channel& ch : ds.channels) {
    if (stored_count(ch) > kFieldMax) return too_large_text(channel_label(ch.name));
  }
  return std::nullopt;
}

}  // namespace

std::string v3d_app_version() {
  return fmt::format("{:04d}", VEXO_BUILD_NUMBER);
}

Result<std::vector<std::uint8_t>> encode_v3d_bytes(const Dataset& ds, const LapConfig& laps,
                                                   std::span<const AliasConfig> aliases,
                                                   std::size_t threads) {
  Meta meta;
  meta.app_version = v3d_app_version();
  meta.source = ds.source;
  meta.time = split_time_segments(ds.time);
  const bool time_blob = std::holds_alternative<TimeArray>(meta.time);
  if (auto e = too_many(ds, time_blob)) return Err(std::move(*e));

  // Blob 0 is the dataset's times when they are stored as an array; then one per channel.
  const std::size_t first_channel_blob = time_blob ? 1 : 0;
  const std::size_t blob_count = first_channel_blob + ds.channels.size();
  Packed time_packed;
  std::vector<ChannelPlan> plans(ds.channels.size());
  // The largest arrays go first, so that no thread is left with a big one while the others
  // have run out of work; each lands in its own slot, so the order does not reach the bytes.
  std::vector<std::size_t> order(blob_count);
  std::vector<std::uint64_t> weight(blob_count);
  for (std::size_t i = 0; i < blob_count; ++i) {
    order[i] = i;
    weight[i] = i < first_channel_blob ? ds.time.size() : [&] {
      const Channel& ch = ds.channels[i - first_channel_blob];
      return stored_count(ch) * (ch.time ? 2 : 1);
    }();
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return weight[a] > weight[b]; });
  std::vector<std::vector<std::uint8_t>> rooms(parallel_workers(blob_count, threads));
  const auto pack_one = [&](std::size_t k, std::size_t worker) {
    const std::size_t i = order[k];
    if (i < first_channel_blob) {
      time_packed = pack(as_bytes(ds.time));
    } else {
      plans[i - first_channel_blob] =
          plan_channel(ds.channels[i - first_channel_blob], rooms[worker]);
    }
  };
  if (!parallel_for(blob_count, pack_one, threads)) {
    return out_of_memory();
  }

  meta.channels.reserve(ds.channels.size());
  for (std::size_t c = 0; c < ds.channels.size(); ++c) {
    const Channel& ch = ds.channels[c];
    ChannelPlan& p = plans[c];
    if (p.too_large) return Err(too_large_text(channel_label(ch.name)));
    meta.channels.push_back(ChanMeta{ch.name, ch.is_virtual, ch.cal, ch.filter, ch.formula, p.n,
                                     p.enc, std::move(p.time)});
  }
  meta.laps = laps;
  meta.aliases.assign(aliases.begin(), aliases.end());
  meta.epoch_utc = ds.epoch_utc;
  meta.epoch_hint_utc = ds.epoch_hint_utc;
  auto json = meta_to_json(meta);
  if (!json) {
    return Err(
        fmt::format(fmt::runtime(translate("Méta V3D : {}", "V3D metadata: {}")), json.error()));
  }
  const std::string& text = *json;
  const auto meta_z =
      deflate_zlib({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, kLevel);

  std::vector<const Packed*> packed;
  packed.reserve(blob_count);
  if (time_blob) packed.push_back(&time_packed);
  for (const ChannelPlan& p : plans) packed.push_back(&p.blob);
  const bool fits = text.size() <= kFieldMax && meta_z.size() <= kFieldMax &&
                    std::all_of(packed.begin(), packed.end(),
                                [](const Packed* p) { return p->z.size <= kFieldMax; });
  if (!fits) {
    return Err(translate("Écriture impossible : un tableau compressé dépasse 4 Gio.",
                         "Cannot write file: a compressed array exceeds 4 GiB."));
  }

  // Where each blob goes; then the buffer of exactly the file's size, filled by the threads
  // blob by blob, since copying the compressed arrays is a pass over the whole file.
  std::vector<std::uint64_t> at(packed.size());
  std::uint64_t total = 20 + meta_z.size();
  for (std::size_t i = 0; i < packed.size(); ++i) {
    at[i] = total;
    total += 8 + packed[i]->z.size;
  }
  std::vector<std::uint8_t> out;
  out.reserve(total);
  platform::prefer_large_pages_for_new(out.data(), total);
  // Fresh memory of the file's size is slow to come by when the system must first gather
  // large pages: the threads make it ready piece by piece before it is cleared on this one.
  constexpr std::uint64_t kPiece = std::uint64_t{8} << 20;
  const auto pieces = static_cast<std::size_t>((total + kPiece - 1) / kPiece);
  const auto populate = [&](std::size_t k) {
    const std::uint64_t from = k * kPiece;
    platform::populate_for_write(out.data() + from, std::min(kPiece, total - from));
  };
  if (!parallel_for(pieces, populate, threads)) {
    return out_of_memory();
  }
  out.insert(out.end(), kV3dMagic, kV3dMagic + 4);
  put_u32(out, kV3dVersion);
  put_u32(out, meta_z.size());
  put_u32(out, text.size());
  out.insert(out.end(), meta_z.begin(), meta_z.end());
  put_u32(out, packed.size());
  out.resize(total);
  const auto place = [&](std::size_t i) {
    const Packed& p = *packed[i];
    std::uint8_t* head = out.data() + at[i];
    const auto zlen = static_cast<std::uint32_t>(p.z.size);
    const auto raw_len = static_cast<std::uint32_t>(p.raw_len);
    std::memcpy(head, &zlen, 4);
    std::memcpy(head + 4, &raw_len, 4);
    if (p.z.size != 0) std::memcpy(head + 8, p.z.data.get(), p.z.size);
  };
  if (!parallel_for(packed.size(), place, threads)) {
    return out_of_memory();
  }
  return out;
}

Result<void> write_v3d_file(const std::filesystem::path& path, const Dataset& ds,
                            const LapConfig& laps, std::span<const AliasConfig> aliases) {
  auto bytes = encode_v3d_bytes(ds, laps, aliases);
  if (!bytes) return std::move(bytes).take_error();
  if (auto w = write_file_atomic(path, *bytes); !w) {
    return Err(fmt::format(
        fmt::runtime(translate("Écriture impossible : {}", "Cannot write file: {}")), w.error()));
  }
  return Ok();
}

}  // namespace vexo
