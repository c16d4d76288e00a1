/*
 * Turns the bytes of a little-endian level-5 MAT file, bare or inside a ZIP, into a Dataset with
 * one channel for each usable matrix. The readers at the end load bytes and all pass through
 * read_mat_bytes, which runs parse_mat_v5 and then mat_variables_to_dataset. The first walks the
 * top-level elements, inflating compressed ones, and hands matrix bodies to parse_mat_matrix; an
 * element that can't be decoded is skipped instead of failing the file. The second moves all
 * variables to a common time zero and drops samples whose time does not advance.
 */
#include "data/mat_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/atomic_file.h"
#include "base/platform.h"
#include "base/unicode.h"
#include "data/compression.h"
#include "data/le_bytes.h"
#include "data/logger_text.h"
#include "data/zip_archive.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t kMiMatrix = 14;
constexpr std::uint32_t kMiCompressed = 15;

// Rounds up to a multiple of 8: 5 gives 12 / 8 * 8 = 8, while 0 and 8 stay as they are. Callers
// pass lengths read from a u32, so the addition can't wrap.
std::uint64_t round8(std::uint64_t n) { return (n + 7) / 8 * 8; }

Error no_usable_channel() {
  return Err(translate("Aucun canal exploitable dans le fichier MAT.", "No usable channel in the MAT file."));
}

// One sub-element of a matrix body: its type, its data and where the next one starts.
struct SubElement {
  std::uint32_t type = 0;
  Bytes data;
  std::uint64_t next = 0;
};

std::optional<SubElement> sub_element(Bytes body, std::uint64_t pos) {
  if (!bytes::fits(body, pos, 4)) return std::nullopt;
  const std::uint32_t first = bytes::u32le(body, pos);
  // A first word above 0xFFFF marks the packed form: byte count in the upper half, type in the
  // lower, data in the four bytes that follow. 0x00040005 is 4 bytes of type 5 at pos + 4.
  if (first > 0xFFFF) {
    const std::uint32_t count = first >> 16;
    if (!bytes::fits(body, pos + 4, count)) return std::nullopt;
    return SubElement{first & 0xFFFF, body.subspan(pos + 4, count), pos + 8};
  }
  if (!bytes::fits(body, pos, 8)) return std::nullopt;
  const std::uint32_t count = bytes::u32le(body, pos + 4);
  if (!bytes::fits(body, pos + 8, count)) return std::nullopt;
  // The padding counts toward next but not toward data: 12 bytes at pos 16 put next at 16 + 8 + 16
  // = 40. next may lie past the body when the last padding is absent; the following call then
  // returns nullopt.
  return SubElement{first, body.subspan(pos + 8, count), pos + 8 + round8(count)};
}

// Inflates a compressed element's zlib stream far enough to hold its first element, and to
// its end so that the checksum is verified. nullopt when the stream is broken, holds no
// matrix first, or would inflate beyond the cap.
std::optional<std::vector<std::uint8_t>> inflate_first_element(Bytes in) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  // Frees zlib's state on every return below, so it is declared only once inflateInit has
  // succeeded.
  struct End {
    z_stream* s;
    ~End() { inflateEnd(s); }
  } end{&zs};
  zs.next_in = const_cast<Bytef*>(in.data());
  // A top-level element's length is a u32, so the input never exceeds what uInt holds.
  zs.avail_in = static_cast<uInt>(in.size());
  std::uint64_t produced = 0;
  const std::uint64_t cap = std::min(kMatMaxInflated, max_inflated_size(in.size()));
  bool ended = false;
  // Inflates until len bytes are written or the stream ends. A stream that ends early still
  // returns true, so callers also test zs.avail_out. When the input runs dry, inflate reports
  // Z_BUF_ERROR, which counts as a failure here.
  const auto fill = [&](std::uint8_t* out, std::size_t len) -> bool {
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(len);
    while (zs.avail_out > 0 && !ended) {
      const int rc = inflate(&zs, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        ended = true;
      } else if (rc != Z_OK) {
        return false;
      }
    }
    produced += len - zs.avail_out;
    return true;
  };
  std::uint8_t tag[8];
  if (!fill(tag, 8) || zs.avail_out != 0) return std::nullopt;
  const Bytes tag_bytes(tag, 8);
  const std::uint64_t m = bytes::u32le(tag_bytes, 4);
  // m + 8 counts the tag with the body. The test has to precede the allocation, or a tag claiming
  // 4 GB would reserve that much; it also keeps the length within uInt for fill.
  if (bytes::u32le(tag_bytes, 0) != kMiMatrix || m + 8 > cap) return std::nullopt;
  std::vector<std::uint8_t> body(static_cast<std::size_t>(m));
  if (!fill(body.data(), body.size()) || zs.avail_out != 0) return std::nullopt;
  std::uint8_t scratch[16384];
  // Output after the matrix is discarded, but produced goes on counting it, so it is held to the
  // cap as well.
  while (!ended) {
    if (!fill(scratch, sizeof scratch) || produced > cap) return std::nullopt;
    if (zs.avail_in == 0 && !ended && zs.avail_out != 0) return std::nullopt;  // truncated stream
  }
  return body;
}

// Where the top-level element after the one at `d` (of n data bytes) starts. The format pads
// every element to 8 bytes, but scipy (and others) write compressed elements back to back
// without padding; taking the padded place there would lose every variable after the
// first. An unpadded place is taken only when a matrix or compressed tag starts there,
// which padding bytes never look like.
std::uint64_t next_element(Bytes b, std::uint64_t d, std::uint64_t n) {
  const std::uint64_t tight = d + 8 + n;
  // When n is a multiple of 8 both places coincide. With d = 128 and n = 13 the unpadded place is
  // 149 and the padded one 152.
  if (n % 8 != 0 && bytes::fits(b, tight, 8)) {
    const std::uint32_t type = bytes::u32le(b, tight);
    if (type == kMiMatrix || type == kMiCompressed) return tight;
  }
  return d + 8 + round8(n);
}

}  // namespace

std::vector<std::int32_t> decode_mat_dims(Bytes b) {
  // An incomplete last group of bytes is ignored: 10 bytes give two dimensions.
  std::vector<std::int32_t> dims(b.size() / 4);
  for (std::size_t i = 0; i < dims.size(); ++i) dims[i] = bytes::load_le<std::int32_t>(b.data() + 4 * i);
  return dims;
}

std::optional<std::vector<double>> decode_mat_numbers(std::uint32_t type, Bytes b) {
  // The argument only selects T; its value is not used.
  const auto decode = [&]<class T>(T) {
    std::vector<double> out(b.size() / sizeof(T));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<double>(bytes::load_le<T>(b.data() + i * sizeof(T)));
    return out;
  };
  // The code says how the numbers are stored, which can be narrower than the matrix's class, so
  // each type is widened to double.
  switch (type) {
    case 1: return decode(std::int8_t{});
    case 2: return decode(std::uint8_t{});
    case 3: return decode(std::int16_t{});
    case 4: return decode(std::uint16_t{});
    case 5: return decode(std::int32_t{});
    case 6: return decode(std::uint32_t{});
    case 7: return decode(float{});
    case 9: return decode(double{});
    default: return std::nullopt;
  }
}

std::optional<MatVariable> parse_mat_matrix(Bytes body) {
  const std::uint64_t n = body.size();
  if (n < 4) return std::nullopt;
  std::uint8_t cls = 0;
  std::uint64_t pos = 0;
  // The flags element is read by hand because only its class byte matters: byte 4 in the packed
  // form, byte 8 otherwise. An ordinary 8-byte flags element puts the dimensions at 8 + 8 = 16.
  if (const std::uint32_t first = bytes::u32le(body, 0); first > 0xFFFF) {
    if ((first >> 16) + 4 > n || n < 5) return std::nullopt;
    cls = body[4];
    pos = 8;
  } else {
    if (n < 8) return std::nullopt;
    const std::uint64_t c = bytes::u32le(body, 4);
    if (c == 0 || c + 8 > n) return std::nullopt;
    cls = body[8];
    pos = 8 + round8(c);
  }
  if (cls < 6 || cls > 15) return std::nullopt;

  // Dimensions, name and real part follow in this fixed order, and each start is known only from
  // the element before it.
  const auto dims_el = sub_element(body, pos);
  if (!dims_el) return std::nullopt;
  const auto name_el = sub_element(body, dims_el->next);
  if (!name_el) return std::nullopt;
  const auto real_el = sub_element(body, name_el->next);
  if (!real_el) return std::nullopt;
  auto values = decode_mat_numbers(real_el->type, real_el->data);
  if (!values) return std::nullopt;

  const std::vector<std::int32_t> dims = decode_mat_dims(dims_el->data);
  if (dims.size() != 2 || dims[0] == 0 || dims[1] == 0) return std::nullopt;
  const std::int64_t rows = dims[0], cols = dims[1];
  // Ties the dimensions to the decoded count, so the splits below stay inside values. Two negative
  // dimensions can pass with a positive product, but neither equals 2, so the last branch rejects
  // them.
  if (rows * cols != static_cast<std::int64_t>(values->size())) return std::nullopt;

  MatVariable var;
  std::string name = unicode::to_utf8_lossy(std::string_view(
      reinterpret_cast<const char*>(name_el->data.data()), name_el->data.size()));
  while (!name.empty() && name.back() == '\0') name.pop_back();
  var.name = std::string(unicode::trim(name));
  const auto r = static_cast<std::size_t>(rows);
  // Matrices are stored column by column, so the first r numbers are the times. A 2 by 2 matrix is
  // taken here, as two columns.
  if (cols == 2) {
    var.times.assign(values->begin(), values->begin() + static_cast<std::ptrdiff_t>(r));
    var.values.assign(values->begin() + static_cast<std::ptrdiff_t>(r), values->end());
  } else if (rows == 2) {
    const std::size_t c = static_cast<std::size_t>(cols);
    var.times.resize(c);
    var.values.resize(c);
    // With two rows the same storage interleaves the pairs: 0 10 1 11 2 12 gives times 0 1 2 and
    // values 10 11 12.
    for (std::size_t k = 0; k < c; ++k) {
      var.times[k] = (*values)[2 * k];
      var.values[k] = (*values)[2 * k + 1];
    }
  } else {
    return std::nullopt;
  }
  if (var.name.empty() || var.times.empty()) return std::nullopt;
  return var;
}

Result<std::vector<MatVariable>> parse_mat_v5(Bytes b) {
  if (b.size() < 128) return Err(translate("Fichier MAT tronqué.", "Truncated MAT file."));
  // The 128-byte header ends with a byte-order mark, which reads "IM" when the file is
  // little-endian.
  if (b[126] != 'I' || b[127] != 'M') {
    return Err(translate("Fichier MAT non reconnu (pas little-endian v5).",
                         "Unrecognised MAT file (not little-endian v5)."));
  }
  std::vector<MatVariable> vars;
  for (std::uint64_t d = 128; d + 8 <= b.size();) {
    const std::uint32_t type = bytes::u32le(b, d);
    const std::uint64_t n = bytes::u32le(b, d + 4);
    // An element that claims more bytes than remain ends the walk but keeps what was read, so a
    // file cut short still opens with its earlier variables.
    if (!bytes::fits(b, d + 8, n)) break;
    const Bytes data = b.subspan(d + 8, n);
    if (type == kMiMatrix) {
      if (auto v = parse_mat_matrix(data)) vars.push_back(std::move(*v));
    } else if (type == kMiCompressed) {
      if (auto inner = inflate_first_element(data)) {
        if (auto v = parse_mat_matrix(*inner)) vars.push_back(std::move(*v));
      }
    }
    d = next_element(b, d, n);
  }
  if (vars.empty()) return no_usable_channel();
  return vars;
}

Result<Dataset> mat_variables_to_dataset(std::string_view path_text, std::vector<MatVariable> variables) {
  double t0 = std::numeric_limits<double>::infinity();
  // Only first samples are compared, and one shared t0 keeps the variables aligned: starts at
  // 100.0 and 100.5 become 0.0 and 0.5.
  for (const MatVariable& v : variables) {
    if (!v.times.empty() && !std::isnan(v.times.front())) t0 = std::min(t0, v.times.front());
  }
  if (!std::isfinite(t0)) {
    return Err(translate("Aucun échantillon horodaté dans le fichier MAT.", "No time-stamped sample in the MAT file."));
  }
  Dataset ds;
  ds.source = std::string(path_text);
  double duration = 0.0;
  for (MatVariable& v : variables) {
    const std::size_t n = std::min(v.times.size(), v.values.size());
    Samples times, values;
    times.reserve(n);
    values.reserve(n);
    double last = -std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < n; ++k) {
      const double t = v.times[k] - t0;
      // Times must rise strictly: 0, 1, 1, 0.5, 2 keeps 0, 1, 2. Time and value are dropped
      // together, so the pairs stay matched; a NaN value with a good time is kept.
      if (!std::isfinite(t) || !(t > last)) continue;
      times.push_back(t);
      values.push_back(v.values[k]);
      last = t;
    }
    if (times.empty()) continue;
    duration = std::max(duration, last);
    Channel ch;
    ch.name = std::move(v.name);
    ch.values = std::move(values);
    ch.time = std::move(times);
    ds.channels.push_back(std::move(ch));
  }
  if (ds.channels.empty()) return no_usable_channel();
  // The channels carry their own times, so this holds just the two ends. The floor keeps the range
  // from being empty when each channel has a single sample at 0.
  ds.time = {0.0, std::max(duration, 1e-6)};
  return ds;
}

Result<Dataset> read_mat_bytes(std::string_view path_text, Bytes bytes) {
  auto vars = parse_mat_v5(bytes);
  if (!vars) return std::move(vars).take_error();
  return mat_variables_to_dataset(path_text, std::move(*vars));
}

Result<Dataset> read_mat_file(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return Err(cannot_open_error(bytes.error()));
  return read_mat_bytes(platform::path_display(path), *bytes);
}

Result<Dataset> read_mat_zip_bytes(std::string_view path_text, Bytes archive) {
  const auto none = [] {
    return Err(translate("Aucun fichier .mat lisible dans ce zip.", "No readable .mat file in this zip."));
  };
  auto entries = zip_list_entries(archive);
  if (!entries) return none();
  // The match ignores case, so RUN.MAT is found. Later .mat entries are not tried, even when this
  // one fails to parse.
  const auto it = std::find_if(entries->begin(), entries->end(),
                               [](const ZipEntry& e) { return unicode::to_lower(e.name).ends_with(".mat"); });
  if (it == entries->end()) return none();
  auto bytes = zip_read_entry(archive, *it);
  // An entry that is found but can't be read reports its own error, not the message for a zip
  // without a .mat.
  if (!bytes) return std::move(bytes).take_error();
  return read_mat_bytes(path_text, *bytes);
}

Result<Dataset> read_mat_from_zip(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return Err(cannot_open_error(bytes.error()));
  return read_mat_zip_bytes(platform::path_display(path), *bytes);
}

}  // namespace vexo
