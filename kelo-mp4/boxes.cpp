/*
 * Finds the movie box of an MP4/MOV file and decodes it into tracks, user data and header fields.
 * probe_mp4_file steps over the top-level boxes by reading only their headers, loads the movie box
 * whole into memory and hands it to decode_moov with the reader. From there the parsing runs on
 * byte ranges: next_mp4_box advances a cursor over sibling boxes, the find functions build on it,
 * and the parsers descend through the payload views they return. Those views borrow the loaded
 * buffer, which dies when the probe returns, so what a result keeps is copied out first.
 */
#include "kelo-mp4/boxes.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "kelo-mp4/sample_table.h"
#include "kelo-mp4/text.h"

namespace kelo::mp4 {

namespace {
// 66 years with 17 leap days: 24107 days of 86400 seconds. The file counts time from 1904, the
// result from 1970.
constexpr std::int64_t kSeconds1904To1970 = 2082844800;

std::string_view as_chars(Bytes b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}
std::vector<std::uint8_t> copy_of(Bytes b) {
  return {b.begin(), b.end()};
}
}  // namespace

// Printable ASCII stays as it is and other bytes become \x and two hex digits, so the bytes A9 78
// 79 7A read \xa9xyz.
std::string format_fourcc(const FourCC& f) {
  std::string out;
  for (std::uint8_t b : f) {
    if (b >= 0x20 && b <= 0x7E) {
      out.push_back(static_cast<char>(b));
    } else {
      out += fmt::format("\\x{:02x}", b);
    }
  }
  return out;
}

// The visitor has an overload for each alternative of Mp4Error, so a new alternative does not
// compile until it gets a text here.
std::string mp4_error_text(const Mp4Error& e) {
  struct Visitor {
    std::string operator()(const err::Io& v) const { return "I/O error: " + v.text; }
    std::string operator()(const err::NotMp4&) const { return "not an MP4/MOV file"; }
    std::string operator()(const err::NoMoov&) const { return "no 'moov' box found"; }
    std::string operator()(const err::InvalidSize& v) const {
      return fmt::format("box '{}' at offset {} declares invalid size {}", format_fourcc(v.fourcc),
                         v.offset, v.size);
    }
    std::string operator()(const err::Truncated& v) const {
      return fmt::format("box '{}' at offset {} is truncated", format_fourcc(v.fourcc), v.offset);
    }
    std::string operator()(const err::InconsistentSampleTable& v) const {
      return fmt::format("inconsistent sample table: {}", v.what);
    }
  };
  return std::visit(Visitor{}, e);
}

// [SECTION] Box walk inside a byte range

std::optional<Mp4Box> next_mp4_box(Mp4BoxCursor& cursor) {
  const std::uint64_t len = cursor.range.size();
  const std::uint64_t pos = cursor.pos;
  // The test of pos comes first so that len - pos cannot wrap.
  if (pos > len || len - pos < 8) return std::nullopt;
  const std::uint8_t* p = cursor.range.data() + pos;
  std::uint64_t size = be32(p);
  std::uint64_t header = 8;
  // A size of 0 means the box runs to the end of the range; a size of 1 means the real size
  // follows the type as 64 bits. With a 64-bit size of 24 the header takes 16 bytes and the
  // payload 8.
  if (size == 0) {
    size = len - pos;
  } else if (size == 1) {
    if (len - pos < 16) return std::nullopt;
    size = be64(p + 8);
    header = 16;
  }
  // A size below its header would wrap the payload length, and a size of at least 8 makes every
  // step advance, so loops over the cursor end. On failure the cursor stays put, so calling again
  // gives nullopt again.
  if (size < header || size > len - pos) return std::nullopt;
  Mp4Box box;
  box.payload = cursor.range.subspan(pos + header, size - header);
  box.start = pos;
  box.size = size;
  box.fourcc = read_fourcc(p + 4);
  cursor.pos = pos + size;
  return box;
}

// Returns the first match as a view into `bytes`. The walk stops at a malformed box, so a match
// behind one is not found.
std::optional<Bytes> find_mp4_box(Bytes bytes, const FourCC& f) {
  Mp4BoxCursor c{bytes};
  while (auto box = next_mp4_box(c)) {
    if (box->fourcc == f) return box->payload;
  }
  return std::nullopt;
}

// Takes the first match at each level without backtracking: if the first box of a kind lacks the
// next one, a later sibling is not tried. An empty path returns `bytes` itself.
std::optional<Bytes> find_mp4_box_path(Bytes bytes, std::span<const FourCC> path) {
  Bytes cur = bytes;
  for (const FourCC& f : path) {
    auto next = find_mp4_box(cur, f);
    if (!next) return std::nullopt;
    cur = *next;
  }
  return cur;
}

// [SECTION] Texts

std::string decode_box_text(Bytes bytes) {
  std::string_view s = as_chars(bytes);
  if (auto z = s.find('\0'); z != std::string_view::npos) s = s.substr(0, z);
  return std::string(trim_unicode(utf8_lossy(s)));
}

std::string decode_handler_name(Bytes bytes) {
  if (bytes.empty()) return {};
  // The name is either a length byte followed by text or plain text up to a NUL. The bytes 03 61
  // 62 63 pass the length test (3 < 4) and give abc, while plain text starting with G would need
  // more than 71 bytes to be tried as counted.
  const std::size_t n = bytes[0];
  if (n != 0 && n < bytes.size()) {
    std::string_view counted = as_chars(bytes.subspan(1, n));
    bool ok = true;
    std::size_t pos = 0;
    while (ok && pos < counted.size()) {
      const std::size_t before = pos;
      const char32_t c = next_scalar(counted, pos);
      // A U+FFFD that is really encoded in the text takes the three bytes EF BF BD; any other one
      // stands for invalid UTF-8 and rules out the counted reading.
      const bool replaced =
          c == 0xFFFD && !(pos - before == 3 && counted.substr(before, 3) == "\xEF\xBF\xBD");
      // Control characters, C0 as well as DEL and C1, also rule it out and send the bytes to the
      // plain reading below.
      ok = !replaced && c >= 0x20 && !(c >= 0x7F && c <= 0x9F);
    }
    if (ok) return std::string(counted);
  }
  std::string_view s = as_chars(bytes);
  if (auto z = s.find('\0'); z != std::string_view::npos) s = s.substr(0, z);
  return utf8_lossy(s);
}

HandlerKind handler_kind_of(const FourCC& f) {
  if (f == fourcc("vide")) return HandlerVideo{};
  if (f == fourcc("soun")) return HandlerSound{};
  if (f == fourcc("tmcd")) return HandlerTimecode{};
  if (f == fourcc("meta")) return HandlerMetadata{};
  return HandlerOther{f};
}

// Reads only the first edit. Its duration precedes the media time and takes 8 bytes in version 1
// but 4 in version 0, hence offsets 16 and 12. The 32-bit value is sign-extended, so FFFFFFFF
// gives -1.
std::optional<std::int64_t> first_edit_media_time(Bytes elst) {
  if (elst.size() < 8 || be32(elst.data() + 4) == 0) return std::nullopt;
  if (elst[0] == 1) {
    if (elst.size() >= 24) return static_cast<std::int64_t>(be64(elst.data() + 16));
    return std::nullopt;
  }
  if (elst.size() >= 16) return static_cast<std::int32_t>(be32(elst.data() + 12));
  return std::nullopt;
}

// [SECTION] Sample description

std::optional<Mp4Box> find_codec_config_box(Bytes bytes) {
  static constexpr std::array<FourCC, 5> kinds = {fourcc("avcC"), fourcc("av1C"), fourcc("hvcC"),
                                                  fourcc("esds"), fourcc("vpcC")};
  Mp4BoxCursor c{bytes};
  // File order decides, not the order of `kinds`: the first box matching any of them is returned.
  while (auto box = next_mp4_box(c)) {
    for (const FourCC& k : kinds) {
      if (box->fourcc == k) return box;
    }
  }
  return std::nullopt;
}

std::optional<SampleDescription> parse_sample_description(Bytes stbl) {
  Mp4BoxCursor c{stbl};
  std::optional<Bytes> stsd;
  while (auto box = next_mp4_box(c)) {
    if (box->fourcc == fourcc("stsd")) {
      stsd = box->payload;
      break;
    }
  }
  if (!stsd) return std::nullopt;
  const Bytes p = *stsd;
  // Version and flags, then the entry count, take 8 bytes; the size of the first entry follows.
  // Later entries are not read.
  if (p.size() < 12 || be32(p.data() + 4) == 0) return std::nullopt;
  const std::uint64_t entry_size = be32(p.data() + 8);
  // The sum is taken in 64 bits, so it cannot wrap. Passing this check means at least 16 bytes,
  // which covers the codec read at offset 12.
  if (entry_size < 8 || entry_size + 8 > p.size()) return std::nullopt;
  const Bytes entry = p.subspan(8, entry_size);
  SampleDescription d;
  d.codec = read_fourcc(p.data() + 12);
  // Every visual sample entry carries its size at the same place: MPEG-4 part 2 and the
  // other video codecs cameras and editors write read as H.264 does.
  static constexpr std::array<FourCC, 20> visual = {
      fourcc("avc1"), fourcc("avc3"), fourcc("hvc1"), fourcc("hev1"), fourcc("vp09"),
      fourcc("av01"), fourcc("mp4v"), fourcc("avc2"), fourcc("avc4"), fourcc("dvh1"),
      fourcc("dvhe"), fourcc("vp08"), fourcc("s263"), fourcc("jpeg"), fourcc("mjpa"),
      fourcc("mjpb"), fourcc("apch"), fourcc("apcn"), fourcc("apcs"), fourcc("apco")};
  bool is_visual = false;
  for (const FourCC& v : visual) is_visual = is_visual || d.codec == v;
  // Offset in the entry, its own 8-byte header included, where child boxes begin: 36 for a version
  // 0 sound entry, 52 and 72 for versions 1 and 2, 86 for a visual one.
  std::uint64_t child = 36;
  if (is_visual) {
    if (entry.size() < 36) return std::nullopt;
    d.width = be16(entry.data() + 32);
    d.height = be16(entry.data() + 34);
    child = 86;
  } else if (entry.size() >= 18) {
    const std::uint16_t version = be16(entry.data() + 16);
    if (version == 1) child = 52;
    if (version == 2) child = 72;
  }
  // An entry that ends before its children still yields codec and dimensions, just without a
  // configuration.
  if (child <= entry.size()) {
    if (auto box = find_codec_config_box(entry.subspan(child)))
      d.codec_config = copy_of(box->payload);
  }
  return d;
}

// [SECTION] Track and user data

std::optional<Mp4Track> parse_trak_box(Bytes trak, std::uint64_t byte_limit) {
  Mp4Track t;
  auto tkhd = find_mp4_box(trak, fourcc("tkhd"));
  if (!tkhd || tkhd->size() < 4) return std::nullopt;
  // Version 1 stores creation and modification times in 8 bytes each instead of 4, which moves the
  // field after them from offset 12 to 20. The media header below shifts the same way and also
  // widens its duration to 64 bits.
  if ((*tkhd)[0] == 1) {
    if (tkhd->size() < 24) return std::nullopt;
    t.track_id = be32(tkhd->data() + 20);
  } else {
    if (tkhd->size() < 16) return std::nullopt;
    t.track_id = be32(tkhd->data() + 12);
  }
  auto mdia = find_mp4_box(trak, fourcc("mdia"));
  if (!mdia) return std::nullopt;
  auto mdhd = find_mp4_box(*mdia, fourcc("mdhd"));
  if (!mdhd || mdhd->size() < 4) return std::nullopt;
  if ((*mdhd)[0] == 1) {
    if (mdhd->size() < 32) return std::nullopt;
    t.timescale = be32(mdhd->data() + 20);
    t.duration = be64(mdhd->data() + 24);
  } else {
    if (mdhd->size() < 20) return std::nullopt;
    t.timescale = be32(mdhd->data() + 12);
    t.duration = be32(mdhd->data() + 16);
  }
  auto hdlr = find_mp4_box(*mdia, fourcc("hdlr"));
  if (!hdlr || hdlr->size() < 12) return std::nullopt;
  const FourCC handler_type = read_fourcc(hdlr->data() + 8);
  if (hdlr->size() >= 24) t.handler_name = decode_handler_name(hdlr->subspan(24));
  static constexpr std::array<FourCC, 2> path = {fourcc("minf"), fourcc("stbl")};
  auto stbl = find_mp4_box_path(*mdia, path);
  if (!stbl) return std::nullopt;
  auto samples = parse_sample_tables(*stbl, byte_limit);
  if (auto* list = std::get_if<std::vector<Mp4Sample>>(&samples)) {
    t.samples = std::move(*list);
  } else {
    // A track without a usable sample table is dropped whole, whereas a missing sample description
    // only leaves the codec fields at their defaults.
    return std::nullopt;
  }
  if (auto d = parse_sample_description(*stbl)) {
    t.codec = d->codec;
    t.width = d->width;
    t.height = d->height;
    t.codec_config = std::move(d->codec_config);
  }
  if (auto edts = find_mp4_box(trak, fourcc("edts"))) {
    if (auto elst = find_mp4_box(*edts, fourcc("elst"))) {
      t.edit_media_time = first_edit_media_time(*elst).value_or(0);
    }
  }
  t.handler = handler_kind_of(handler_type);
  return t;
}

// When a named box repeats, the last one wins; unnamed ones are all kept in file order, except the
// padding kinds free and skip.
Mp4UserData parse_udta_box(Bytes udta) {
  Mp4UserData u;
  Mp4BoxCursor c{udta};
  while (auto box = next_mp4_box(c)) {
    const FourCC& f = box->fourcc;
    if (f == fourcc("FIRM")) {
      u.firmware = decode_box_text(box->payload);
    } else if (f == fourcc("LENS")) {
      u.lens = decode_box_text(box->payload);
    } else if (f == FourCC{0xA9, 'x', 'y', 'z'}) {
      // Four bytes of text length and language precede the location. A shorter payload gives an
      // empty string, which still differs from an absent location.
      u.location =
          box->payload.size() < 4 ? std::string() : decode_box_text(box->payload.subspan(4));
    } else if (f == fourcc("GPMF")) {
      u.gpmf = copy_of(box->payload);
    } else if (f != fourcc("free") && f != fourcc("skip")) {
      u.other_boxes.emplace_back(f, copy_of(box->payload));
    }
  }
  return u;
}

// [SECTION] Probe

namespace {

std::variant<Mp4Info, Mp4Error> decode_moov(Bytes moov, FourCC brand, std::uint64_t file_length,
                                            FileReader reader) {
  auto mvhd = find_mp4_box(moov, fourcc("mvhd"));
  if (!mvhd) return err::NoMoov{};
  if (mvhd->size() < 4) return err::Truncated{fourcc("mvhd"), 0};
  const Bytes m = *mvhd;
  std::uint64_t creation = 0;
  Mp4Info info;
  // Each field is read only if the payload reaches its end, so a short header keeps the defaults
  // of Mp4Info, such as a timescale of 600.
  if (m[0] == 1) {
    if (m.size() >= 12) creation = be64(m.data() + 4);
    if (m.size() >= 24) info.timescale = be32(m.data() + 20);
    if (m.size() >= 32) info.duration = be64(m.data() + 24);
  } else {
    if (m.size() >= 8) creation = be32(m.data() + 4);
    if (m.size() >= 16) info.timescale = be32(m.data() + 12);
    if (m.size() >= 20) info.duration = be32(m.data() + 16);
  }
  Mp4BoxCursor c{moov};
  while (auto box = next_mp4_box(c)) {
    if (box->fourcc != fourcc("trak")) continue;
    // A track that fails to parse is skipped and the others are still kept.
    if (auto t = parse_trak_box(box->payload, file_length)) info.tracks.push_back(std::move(*t));
  }
  if (auto udta = find_mp4_box(moov, fourcc("udta"))) info.user_data = parse_udta_box(*udta);
  // Zero counts as unset and leaves creation_time empty. A stamp of 2082844801 becomes 1, and one
  // before 1970 comes out negative.
  if (creation != 0) {
    // Wrapping subtraction keeps a hostile 64-bit stamp from overflowing.
    info.creation_time =
        static_cast<std::int64_t>(creation - static_cast<std::uint64_t>(kSeconds1904To1970));
  }
  info.major_brand = brand;
  info.file_length = file_length;
  info.reader = std::move(reader);
  return info;
}

}  // namespace

std::variant<Mp4Info, Mp4Error> probe_mp4_file(FileReader reader) {
  auto len_or = reader.length();
  if (auto* e = std::get_if<IoError>(&len_or)) return err::Io{e->text};
  const std::uint64_t file_len = std::get<std::uint64_t>(len_or);
  if (file_len < 8) return err::NotMp4{};
  FourCC brand = fourcc("    ");
  bool seen = false;
  std::uint64_t pos = 0;
  for (;;) {
    if (auto e = reader.seek(pos)) return err::Io{e->text};
    // Sixteen bytes hold the longer header form; near the end of the file fewer may arrive, and 8
    // are enough for the short form.
    std::array<std::uint8_t, 16> h{};
    auto got_or = reader.read_some(h);
    if (auto* e = std::get_if<IoError>(&got_or)) return err::Io{e->text};
    const std::size_t got = std::get<std::size_t>(got_or);
    const auto no_header = [&]() -> Mp4Error {
      // A bad start means the file is not MP4 at all, but once a box has been passed, the same
      // failure means the movie box is missing.
      if (seen) return err::NoMoov{};
      return err::NotMp4{};
    };
    if (got < 8) return no_header();
    std::uint64_t size = be32(h.data());
    const FourCC type = read_fourcc(h.data() + 4);
    std::uint64_t header = 8;
    if (size == 0) {
      size = file_len - pos;
    } else if (size == 1) {
      if (got < 16) return no_header();
      size = be64(h.data() + 8);
      header = 16;
    }
    // pos never exceeds file_len here, so the subtraction cannot wrap, and a size of at least the
    // header keeps the loop moving forward.
    if (size < header || size > file_len - pos) return err::InvalidSize{type, pos, size};
    if (type == fourcc("ftyp")) {
      if (auto e = reader.seek(pos + header)) return err::Io{e->text};
      std::array<std::uint8_t, 4> b{};
      if (auto e = reader.read_exact(b)) return err::Io{e->text};
      brand = b;
    } else if (type == fourcc("moov")) {
      // The limit is tested before the buffer is allocated, so a huge declared size costs no
      // memory.
      if (size - header > kMaxMoovBytes) return err::InvalidSize{type, pos, size};
      if (auto e = reader.seek(pos + header)) return err::Io{e->text};
      std::vector<std::uint8_t> moov(size - header);
      if (auto e = reader.read_exact(moov)) return err::Io{e->text};
      // The first movie box ends the walk, so the brand is known only if the ftyp box came before
      // it; otherwise it stays four spaces.
      return decode_moov(moov, brand, file_len, std::move(reader));
    }
    seen = true;
    pos += size;
    // Fewer than 8 bytes cannot hold another header. This also ends the walk after a box of size
    // 0, which puts pos at the end of the file.
    if (file_len - pos < 8) return err::NoMoov{};
  }
}

}  // namespace kelo::mp4
