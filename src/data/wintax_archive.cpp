/*
 * Reads the channels of WinTAX segment archives, which are zip files, into a dataset. A table
 * entry names the channels, and each has a ".sar" entry of bare samples whose rate is deduced from
 * their number and the segment's duration. Segments append to one WintaxChannelSet, so they must
 * be read in time order with a rising start; build_wintax_dataset then empties the set into a
 * dataset. import_wintax_ztx runs the whole path for a single archive, taking its duration from a
 * frame counter.
 */
#include "data/wintax_archive.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "data/le_bytes.h"
#include "data/logger_text.h"
#include "data/translated_format.h"
#include "data/zip_archive.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

using Bytes = std::span<const std::uint8_t>;
constexpr std::string_view kTable = "dltable.t04";

std::string rate_text(double rate) {
  return localize_numbers(fmt::format("{:.4f}", rate));
}

// The channel section of dltable.t04.
Result<Bytes> channel_section(Bytes t) {
  const auto truncated = [] {
    return Err(tr("{} : en-tête tronqué.", "{}: truncated header.", kTable));
  };
  if (t.size() < 8) return truncated();
  const std::uint32_t declared = bytes::u32be(t, 4);
  // Numbers in this table are big-endian, unlike those in index.seu and the samples. An exact size
  // match is the test that this is the expected format.
  if (declared != t.size()) {
    return Err(tr("{} : taille déclarée {} ≠ taille réelle {} — fichier non reconnu.",
                  "{}: declared size {} ≠ actual size {} — unrecognised file.", kTable, declared,
                  t.size()));
  }
  const std::uint16_t count = bytes::u16be(t, 2);
  for (std::uint64_t k = 0; k < count; ++k) {
    // Descriptors are 12 bytes each from byte 8 on: size, offset, then a 16-bit id, so the third
    // starts at 32. Ten bytes are enough for the fields read here.
    const std::uint64_t d = 8 + 12 * k;
    if (d + 10 > t.size()) return truncated();
    if (bytes::u16be(t, d + 8) != 4) continue;
    const std::uint64_t size = bytes::u32be(t, d);
    const std::uint64_t offset = bytes::u32be(t, d + 4);
    // Both terms are 32-bit values held in 64 bits, so the sum cannot wrap round and pass the
    // check.
    if (offset + size > t.size()) {
      return Err(tr("{} : section des voies hors du fichier.",
                    "{}: channel section lies outside the file.", kTable));
    }
    if (size % 24 != 0) {
      return Err(tr("{} : section des voies de {} o, non multiple de {}.",
                    "{}: channel section is {} B, not a multiple of {}.", kTable, size, 24));
    }
    return t.subspan(offset, size);
  }
  return Err(tr("{} : section des voies (id {}) absente.", "{}: channel section (id {}) not found.",
                kTable, 4));
}

}  // namespace

// Each 24-byte record starts with a name field of 16 bytes, cut at the first zero byte or used
// whole if there is none. The remaining 8 bytes are not read.
std::vector<std::string> wintax_channel_names(Bytes section) {
  std::vector<std::string> names;
  names.reserve(section.size() / 24);
  for (std::size_t r = 0; r + 24 <= section.size(); r += 24) {
    std::string_view raw(reinterpret_cast<const char*>(section.data() + r), 16);
    raw = raw.substr(0, raw.find('\0'));
    names.emplace_back(unicode::trim(unicode::to_utf8_lossy(raw)));
  }
  return names;
}

// Appends one segment's samples to `set`, with times beginning at `start`. On an error the set may
// already hold some of the segment's channels, so the caller should not use it further.
Result<void> read_wintax_segment_archive(Bytes archive, const WintaxSegment& seg, double start,
                                         WintaxChannelSet& set) {
  auto listed = zip_list_entries(archive);
  if (!listed) return std::move(listed).take_error();
  std::unordered_map<std::string_view, const ZipEntry*> by_name;
  // The keys are views of names in `listed`, which must outlive the map. When a name occurs twice,
  // the first entry wins.
  for (const ZipEntry& e : *listed) by_name.try_emplace(e.name, &e);

  const auto table_entry = by_name.find(kTable);
  if (table_entry == by_name.end())
    return Err(tr("{} : {} absent.", "{}: {} missing.", seg.folder, kTable));
  auto table = zip_read_entry(archive, *table_entry->second);
  if (!table) return std::move(table).take_error();
  auto section = channel_section(*table);
  if (!section) return std::move(section).take_error();
  const std::vector<std::string> names = wintax_channel_names(*section);

  // 20 frames per second is assumed unless the frame range and the timed duration give a rate:
  // frames 1000 to 2000 in 50 s give 20.
  std::uint64_t fps = 20;
  if (seg.last_frame > seg.first_frame && seg.crono_time > 0) {
    fps = std::max<std::uint64_t>(
        1, clamp_to_u32(round_half_away((seg.last_frame - seg.first_frame) / seg.crono_time)));
  }
  const double frames =
      seg.last_frame >= seg.first_frame ? double(seg.last_frame - seg.first_frame) : 0.0;
  // Both end frames count, hence the extra one: frames 1000 to 2000 at 20 per second cover 1001 /
  // 20 = 50.05 s.
  const double seg_seconds = (frames + 1.0) / static_cast<double>(fps);

  for (const std::string& name : names) {
    const std::string sar = fmt::format("{}.sar", name);
    const auto it = by_name.find(sar);
    if (it == by_name.end()) {
      return Err(tr("{} : voie « {} » déclarée dans {} sans fichier {}.",
                    "{}: channel “{}” declared in {} but {} is missing.", seg.folder, name, kTable,
                    sar));
    }
    // Too short for a single 8-byte sample: the channel is skipped, whereas a missing entry is an
    // error.
    if (it->second->uncompressed_size <= 7) continue;
    auto data = zip_read_entry(archive, *it->second);
    if (!data) return std::move(data).take_error();
    if (data->size() < 8) continue;
    const std::size_t n = data->size() / 8;
    const double rate = static_cast<double>(n) / seg_seconds;
    const double r = round_half_away(rate);
    if (r < 1.0) {
      return Err(tr("Voie « {} » : cadence déduite {} Hz — sous le hertz, non gérée.",
                    "Channel “{}”: deduced rate {} Hz — below 1 Hz, unsupported.", name,
                    rate_text(rate)));
    }
    // The rate may miss a whole number by 1 % or 0.05 Hz, whichever is larger; 5005 samples in
    // 50.05 s give exactly 100 Hz.
    if (std::fabs(rate - r) > std::max(0.01 * r, 0.05)) {
      return Err(
          tr("Voie « {} » : cadence déduite {} Hz, non entière — durée de segment probablement "
             "fausse.",
             "Channel “{}”: deduced rate {} Hz is not an integer — the segment duration is "
             "probably wrong.",
             name, rate_text(rate)));
    }
    const std::uint32_t hz = clamp_to_u32(r);
    // Drops samples beyond the timed duration, so the extra frame does not run into the next
    // segment: 5005 samples at 100 Hz over 50 s keep 5000.
    const std::uint64_t kept =
        std::min<std::uint64_t>(n, clamp_to_u64(round_half_away(seg.crono_time * hz)));

    // A name already seen in an earlier segment continues its channel. The index gives one slot
    // for all three vectors, so they must grow together.
    auto [slot, fresh] = set.index.try_emplace(name, set.names.size());
    if (fresh) {
      set.names.push_back(name);
      set.times.emplace_back();
      set.values.emplace_back();
    }
    Samples& times = set.times[slot->second];
    Samples& values = set.values[slot->second];
    times.reserve(times.size() + kept);
    values.reserve(values.size() + kept);
    const double step = 1.0 / hz;
    for (std::uint64_t k = 0; k < kept; ++k) {
      // Computed from k each time, not by adding the step repeatedly, so rounding errors do not
      // build up.
      times.push_back(static_cast<double>(k) * step + start);
      values.push_back(bytes::load_le<double>(data->data() + 8 * k));
    }
  }
  return Ok();
}

// Takes the set by value and moves its vectors out. Channels come in the order in which their
// names were first met.
std::vector<Channel> wintax_channels(WintaxChannelSet set) {
  std::vector<Channel> out(set.names.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].name = std::move(set.names[i]);
    out[i].values = std::move(set.values[i]);
    out[i].time = std::move(set.times[i]);
  }
  return out;
}

Result<Dataset> build_wintax_dataset(std::string_view path_text, WintaxChannelSet set,
                                     double duration, std::optional<double> clock,
                                     std::vector<std::string> warnings) {
  if (set.names.empty()) {
    return Err(translate("Aucune voie exploitable dans ce run WinTAX.",
                         "No usable channel in this WinTAX run."));
  }
  Dataset ds;
  ds.source = std::string(path_text);
  // A zero duration still gets a span of one microsecond.
  ds.time = {0.0, std::max(duration, 1e-6)};
  ds.channels = wintax_channels(std::move(set));
  // The clock is stored as a hint, and epoch_utc is not set here.
  ds.epoch_hint_utc = clock;
  ds.notes = std::move(warnings);
  return ds;
}

Result<Dataset> import_wintax_ztx(std::string_view path_text, Bytes archive) {
  auto index = zip_read_entry_by_name(archive, "index.seu");
  if (!index) return std::move(index).take_error();
  // Two separate failures: the archive could not be read, or it was read and has no such entry.
  if (!*index)
    return Err(tr("{} absent du {}.", "{} missing from {}.", "index.seu", "cableData.ztx"));
  const std::vector<std::uint8_t>& seu = **index;
  const auto unreadable = [] {
    return Err(
        tr("{} : compteur de trames illisible.", "{}: unreadable frame counter.", "index.seu"));
  };
  if (seu.size() < 12) return unreadable();
  const std::uint32_t first = bytes::u32le(seu, 4);
  const std::uint32_t last = bytes::u32le(seu, 8);
  // Refusing equal or reversed counters keeps the unsigned subtraction below from wrapping and the
  // duration above zero.
  if (last <= first) return unreadable();

  WintaxSegment seg;
  std::string_view file = file_name_of(path_text);
  const auto dot = file.rfind('.');
  // Removes the last extension only, so "run.1.ztx" gives "run.1"; a name whose only dot comes
  // first is kept whole.
  if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
  seg.folder = file.empty() || !unicode::is_valid_utf8(file) ? std::string("cableData.ztx")
                                                             : std::string(file);
  // The counter runs at 20 frames per second: 1000 to 2000 is 50 s. The segment reader then
  // deduces the same 20 from these fields.
  seg.crono_time = (last - first) / 20.0;
  seg.lap = 1;
  seg.first_frame = first;
  seg.last_frame = last;
  seg.present = true;
  WintaxChannelSet set;
  if (auto read = read_wintax_segment_archive(archive, seg, 0.0, set); !read)
    return std::move(read).take_error();
  return build_wintax_dataset(path_text, std::move(set), seg.crono_time, std::nullopt, {});
}

}  // namespace vexo
