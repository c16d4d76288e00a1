/*
 * Serialises the boxes of an MP4 file into byte vectors through one builder that writes big-endian
 * fields and fills in box sizes. The movie header is built by small functions that each append to
 * the same builder, so their call order is the box order in the file. Movie and track headers
 * count time in movie ticks, the media header and sample tables in track ticks. The sample tables
 * are all derived from one list of samples and must keep its order. The track is expected to have
 * passed the check here before its parameter sets are read.
 */
#include "recorder/mp4_boxes.h"

#include <limits>
#include <string_view>

#include "i18n/i18n.h"

namespace vexo {

namespace {

// Big-endian bytes with nested boxes whose sizes are filled in when they close.
class BoxBuilder {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  // High byte first; the wider writers split into halves down to this one, so 0x00010203 is stored
  // as 00 01 02 03.
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v >> 8));
    u8(static_cast<std::uint8_t>(v));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v >> 16));
    u16(static_cast<std::uint16_t>(v));
  }
  void u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v >> 32));
    u32(static_cast<std::uint32_t>(v));
  }
  void zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  // Writes exactly four bytes: a shorter code is padded with spaces and a longer one cut.
  void fourcc(std::string_view code) {
    for (std::size_t i = 0; i < 4; ++i)
      u8(i < code.size() ? static_cast<std::uint8_t>(code[i]) : ' ');
  }
  void append(std::span<const std::uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }

  // Remembers where the box starts and writes 0 as its size until close() knows the real one.
  void open(std::string_view type) {
    open_.push_back(bytes_.size());
    u32(0);
    fourcc(type);
  }
  // Packs version and flags into one word: version 1 with flags 3 gives 0x01000003.
  void open_full(std::string_view type, std::uint8_t version, std::uint32_t flags) {
    open(type);
    u32(static_cast<std::uint32_t>(version) << 24 | (flags & 0xFFFFFF));
  }
  // Closes the innermost open box, so each call needs an open one. The size counts the box's own
  // header: a full box without content has 4 + 4 + 4 = 12 bytes. It is stored in 32 bits.
  void close() {
    const std::size_t at = open_.back();
    open_.pop_back();
    const auto size = static_cast<std::uint32_t>(bytes_.size() - at);
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
  }

  // Gives the bytes away, so it comes after the last close(); a box still open would keep size 0.
  std::vector<std::uint8_t> take() && { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  // Offsets rather than pointers, since `bytes_` may reallocate while boxes are open. The last is
  // the innermost.
  std::vector<std::size_t> open_;
};

constexpr std::uint32_t kFixedOne = 0x00010000;  // 1.0 in 16.16

void unity_matrix(BoxBuilder& b) {
  // The last entry is 1.0 as well, but in 2.30 fixed point, as the matrix format wants.
  const std::uint32_t m[9] = {kFixedOne, 0, 0, 0, kFixedOne, 0, 0, 0, 0x40000000};
  for (const auto v : m) b.u32(v);
}

bool fits_32(std::uint64_t v) {
  return v <= std::numeric_limits<std::uint32_t>::max();
}

// Creation and modification times stay 0: the file records no wall-clock time.
void times_and_duration(BoxBuilder& b, std::uint8_t version, std::uint32_t timescale_or_id,
                        std::uint64_t duration, bool id_before_reserved) {
  // Version 1 widens the times and the duration to 64 bits. It must be the version given to
  // open_full, or readers would misplace every field after it.
  if (version == 1) {
    b.u64(0);
    b.u64(0);
  } else {
    b.u32(0);
    b.u32(0);
  }
  b.u32(timescale_or_id);
  // The track header has a reserved word between id and duration; in the other two headers the
  // duration follows the timescale directly.
  if (id_before_reserved) b.u32(0);
  if (version == 1) {
    b.u64(duration);
  } else {
    b.u32(static_cast<std::uint32_t>(duration));
  }
}

// Summed in 64 bits, as many 32-bit durations can exceed 32 bits together.
std::uint64_t track_ticks(std::span<const Mp4SampleEntry> samples) {
  std::uint64_t total = 0;
  for (const auto& s : samples) total += s.duration;
  return total;
}

std::uint16_t packed_language(std::string_view code) {
  // Three lower-case letters, five bits each, offset from 0x60.
  if (code.size() != 3) code = "und";
  // "fra" gives 6, 18 and 1, packed as 6 << 10 | 18 << 5 | 1 = 0x1A41.
  std::uint16_t packed = 0;
  for (const char c : code) packed = static_cast<std::uint16_t>(packed << 5 | ((c - 0x60) & 0x1F));
  return packed;
}

void mvhd(BoxBuilder& b, std::uint32_t timescale, std::uint64_t duration) {
  const std::uint8_t version = fits_32(duration) ? 0 : 1;
  b.open_full("mvhd", version, 0);
  times_and_duration(b, version, timescale, duration, false);
  b.u32(kFixedOne);  // rate
  b.u16(0x0100);     // volume
  b.zeros(10);
  unity_matrix(b);
  b.zeros(24);
  // The only track has id 1, so 2 is the next one free.
  b.u32(2);  // next track id
  b.close();
}

// Here the duration is in movie ticks, unlike the media header's. The id 1 matches what
// Mp4Writer::add_track returns.
void tkhd(BoxBuilder& b, const Mp4VideoTrack& track, std::uint64_t duration) {
  const std::uint8_t version = fits_32(duration) ? 0 : 1;
  b.open_full("tkhd", version, 0x000003);  // enabled, in the movie
  times_and_duration(b, version, 1, duration, true);
  b.zeros(8);
  b.u16(0);  // layer
  b.u16(0);  // alternate group
  b.u16(0);  // volume: none for video
  b.u16(0);
  unity_matrix(b);
  // Sizes are 16.16 fixed point: a width of 1920 becomes 0x07800000.
  b.u32(static_cast<std::uint32_t>(track.width) << 16);
  b.u32(static_cast<std::uint32_t>(track.height) << 16);
  b.close();
}

// Takes track ticks along with the track's own timescale, so its version may differ from that of
// the movie header.
void mdhd(BoxBuilder& b, const Mp4VideoTrack& track, std::uint64_t duration) {
  const std::uint8_t version = fits_32(duration) ? 0 : 1;
  b.open_full("mdhd", version, 0);
  times_and_duration(b, version, track.timescale, duration, false);
  b.u16(packed_language(track.language));
  b.u16(0);
  b.close();
}

void hdlr(BoxBuilder& b) {
  b.open_full("hdlr", 0, 0);
  b.u32(0);
  b.fourcc("vide");
  b.zeros(12);
  constexpr std::string_view name = "VideoHandler";
  b.append({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
  // Ends the handler name, which is a null-terminated string.
  b.u8(0);
  b.close();
}

void vmhd_dinf(BoxBuilder& b) {
  b.open_full("vmhd", 0, 1);
  b.zeros(8);  // graphics mode copy, no colour
  b.close();
  b.open("dinf");
  b.open_full("dref", 0, 0);
  b.u32(1);
  b.open_full("url ", 0, 1);  // the media are in this file
  b.close();
  b.close();
  b.close();
}

// Reads bytes 1 to 3 of the SPS, after its NAL header byte, so it relies on check_track having
// required four. The same check keeps both lengths within their 16-bit fields.
void avcc(BoxBuilder& b, const Mp4VideoTrack& track) {
  b.open("avcC");
  b.u8(1);             // configuration version
  b.u8(track.sps[1]);  // profile
  b.u8(track.sps[2]);  // compatibility
  b.u8(track.sps[3]);  // level
  // The field holds the length size minus one, hence 3. The media data must frame its units this
  // way, not with start codes.
  b.u8(0xFC | 3);      // lengths of 4 bytes before each NAL unit
  b.u8(0xE0 | 1);      // one SPS
  b.u16(static_cast<std::uint16_t>(track.sps.size()));
  b.append(track.sps);
  b.u8(1);  // one PPS
  b.u16(static_cast<std::uint16_t>(track.pps.size()));
  b.append(track.pps);
  b.close();
}

void stsd(BoxBuilder& b, const Mp4VideoTrack& track) {
  b.open_full("stsd", 0, 0);
  // One description, which the chunk table below refers to as number 1.
  b.u32(1);
  b.open("avc1");
  b.zeros(6);
  b.u16(1);  // data reference index
  b.zeros(16);
  b.u16(track.width);
  b.u16(track.height);
  b.u32(0x00480000);  // 72 dpi across
  b.u32(0x00480000);  // and down
  b.u32(0);
  b.u16(1);       // one frame per sample
  b.zeros(32);    // no compressor name
  b.u16(24);      // colour depth
  b.u16(0xFFFF);  // predefined -1
  avcc(b, track);
  b.close();
  b.close();
}

// Runs of equal (count, value) pairs, as the time tables list them.
template <class T, class Get>
std::vector<std::pair<std::uint32_t, T>> runs(std::span<const Mp4SampleEntry> samples, Get get) {
  // Only neighbours merge: durations 1, 1, 1, 2 give (3, 1), (1, 2), while 1, 2, 1 stays three
  // runs.
  std::vector<std::pair<std::uint32_t, T>> out;
  for (const auto& s : samples) {
    const T v = get(s);
    if (!out.empty() && out.back().second == v) {
      ++out.back().first;
    } else {
      out.emplace_back(1, v);
    }
  }
  return out;
}

void stbl(BoxBuilder& b, const Mp4VideoTrack& track, std::span<const Mp4SampleEntry> samples) {
  b.open("stbl");
  stsd(b, track);

  const auto durations =
      runs<std::uint32_t>(samples, [](const Mp4SampleEntry& s) { return s.duration; });
  b.open_full("stts", 0, 0);
  b.u32(static_cast<std::uint32_t>(durations.size()));
  for (const auto& [count, d] : durations) {
    b.u32(count);
    b.u32(d);
  }
  b.close();

  // The offset table is left out when every offset is 0. One negative offset is enough to need
  // version 1, whose offsets are signed.
  bool any_offset = false;
  bool any_negative = false;
  for (const auto& s : samples) {
    any_offset |= s.composition_offset != 0;
    any_negative |= s.composition_offset < 0;
  }
  if (any_offset) {
    const auto offsets =
        runs<std::int32_t>(samples, [](const Mp4SampleEntry& s) { return s.composition_offset; });
    b.open_full("ctts", any_negative ? 1 : 0, 0);
    b.u32(static_cast<std::uint32_t>(offsets.size()));
    for (const auto& [count, o] : offsets) {
      b.u32(count);
      // The cast keeps the two's complement bits: -1 is written as 0xFFFFFFFF.
      b.u32(static_cast<std::uint32_t>(o));
    }
    b.close();
  }

  // Counted in a pass of its own because the count precedes the entries. Sample numbers start at
  // 1, so index 0 is listed as 1.
  std::uint32_t sync_count = 0;
  for (const auto& s : samples) sync_count += s.sync ? 1 : 0;
  b.open_full("stss", 0, 0);
  b.u32(sync_count);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i].sync) b.u32(static_cast<std::uint32_t>(i + 1));
  }
  b.close();

  b.open_full("stsz", 0, 0);
  b.u32(0);  // sizes listed one by one
  b.u32(static_cast<std::uint32_t>(samples.size()));
  for (const auto& s : samples) b.u32(s.size);
  b.close();

  // One chunk per sample: every chunk holds one sample of the one description.
  b.open_full("stsc", 0, 0);
  b.u32(samples.empty() ? 0 : 1);
  // First chunk 1, one sample per chunk, description 1. An entry holds until the next one's first
  // chunk, so this one covers all the chunks.
  if (!samples.empty()) {
    b.u32(1);
    b.u32(1);
    b.u32(1);
  }
  b.close();

  // 64-bit offsets reach media beyond 4 GiB. They count from the start of the file, so the movie
  // header can follow the media without shifting them.
  b.open_full("co64", 0, 0);
  b.u32(static_cast<std::uint32_t>(samples.size()));
  for (const auto& s : samples) b.u64(s.offset);
  b.close();

  b.close();
}

}  // namespace

std::vector<std::uint8_t> build_ftyp(const Mp4FileType& type) {
  BoxBuilder b;
  b.open("ftyp");
  b.fourcc(type.major_brand);
  b.u32(type.minor_version);
  for (const auto& brand : type.compatible_brands) b.fourcc(brand);
  b.close();
  return std::move(b).take();
}

// Written by hand because close() stores only 32-bit sizes. The size includes these 16 bytes: a
// payload of 100 gives 116. The writer first puts down a header for 0 bytes, then overwrites it
// once the media's end is known.
std::vector<std::uint8_t> build_mdat_header(std::uint64_t payload_bytes) {
  BoxBuilder b;
  b.u32(1);  // the size follows as 64 bits
  b.fourcc("mdat");
  b.u64(16 + payload_bytes);
  return std::move(b).take();
}

// The upper limits of 0xFFFF come from the 16-bit length fields in the avcC box.
Result<void> check_track(const Mp4VideoTrack& track) {
  if (track.width == 0 || track.height == 0) {
    return Err(translate("taille d'image nulle", "zero picture size"));
  }
  if (track.timescale == 0) return Err(translate("cadence nulle", "zero frame rate"));
  if (track.sps.size() < 4 || track.sps.size() > 0xFFFF) {
    return Err(translate("SPS invalide", "invalid SPS"));
  }
  if (track.pps.empty() || track.pps.size() > 0xFFFF) {
    return Err(translate("PPS invalide", "invalid PPS"));
  }
  return Ok();
}

std::vector<std::uint8_t> build_moov(std::uint32_t movie_timescale, const Mp4VideoTrack& track,
                                     std::span<const Mp4SampleEntry> samples) {
  // At 30 track ticks and 1000 movie ticks per second, 2 samples of one tick last (2 * 1000 + 15)
  // / 30 = 67 movie ticks.
  const std::uint64_t ticks = track_ticks(samples);
  // Rounded to the nearest movie tick so 30 ticks at 30 per second make exactly one second.
  const std::uint64_t movie_duration =
      track.timescale == 0 ? 0 : (ticks * movie_timescale + track.timescale / 2) / track.timescale;
  BoxBuilder b;
  b.open("moov");
  mvhd(b, movie_timescale, movie_duration);
  b.open("trak");
  tkhd(b, track, movie_duration);
  b.open("mdia");
  mdhd(b, track, ticks);
  hdlr(b);
  b.open("minf");
  vmhd_dinf(b);
  stbl(b, track, samples);
  // Closes minf, mdia, trak and moov in turn, each size taking in the boxes closed before it.
  b.close();
  b.close();
  b.close();
  b.close();
  return std::move(b).take();
}

}  // namespace vexo
