/*
 * Lists the entries of a ZIP and extracts stored or deflated ones, from memory or from an open
 * file. list_entries finds the end record from the back and walks the central directory;
 * read_entry goes from a listed entry to its local header, takes the data behind it and checks the
 * CRC. Both reach the bytes through ByteSource, so one set of range checks serves both origins.
 * The functions taking bytes build a new source on each call, while ZipFile keeps its stream and
 * the listing made by open.
 */
#include "data/zip_archive.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "base/atomic_file.h"
#include "base/unicode.h"
#include "data/compression.h"
#include "data/le_bytes.h"
#include "data/logger_text.h"
#include "i18n/i18n.h"

namespace vexo {

// [SECTION] Layout of the records read

namespace {

// Signatures are compared as little-endian values: 0x06054b50 is stored as the bytes 50 4B 05 06,
// "PK" followed by 5 and 6.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// These are the fixed parts only. A central header is followed by name, extra field and comment, a
// local header by name and extra field.
constexpr std::uint64_t kEndSize = 22;
constexpr std::uint64_t kCentralSize = 46;
constexpr std::uint64_t kLocalSize = 30;
// The end record sits at most a full 65,535-byte comment before the end.
constexpr std::uint64_t kEndWindow = kEndSize + 65535 + 1;
// A file is read in windows of this size while the directory is walked.
constexpr std::size_t kReadWindow = 1 << 16;
// Compared without regard to case.
constexpr std::string_view kRunLapHeaderLower = "runlapheader.xml";

// [SECTION] Error texts

std::string too_short_error() {
  return translate("Fichier trop court pour un zip.", "File too short to be a zip.");
}
std::string end_not_found_error() {
  return translate("Zip invalide (fin de répertoire central introuvable).",
                   "Invalid zip (end of central directory not found).");
}
std::string corrupt_local_header_error(const ZipEntry& e) {
  return fmt::format(fmt::runtime(translate("Zip corrompu (en-tête local de « {} »).",
                                            "Corrupt zip (local header of “{}”).")),
                     e.name);
}
std::string truncated_entry_error(const ZipEntry& e) {
  return fmt::format(fmt::runtime(translate("Zip tronqué (« {} »).", "Truncated zip (“{}”).")),
                     e.name);
}
std::string unsupported_method_error(const ZipEntry& e) {
  return fmt::format(fmt::runtime(translate("Méthode de compression zip non gérée ({}).",
                                            "Unsupported zip compression method ({}).")),
                     e.method);
}
std::string crc_mismatch_error(const ZipEntry& e) {
  return fmt::format(fmt::runtime(translate("Zip corrompu (CRC-32 de « {} » incorrect).",
                                            "Corrupt zip (wrong CRC-32 for “{}”).")),
                     e.name);
}

// [SECTION] Byte sources
//
// The listing and the extraction run over either the bytes in memory or an open file.
// Callers check every range against size() before asking for it, so a source only fails
// when the file changed under it or the system could not read it.

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // A view of [offset, offset + len), valid until the next call; nullopt when it cannot be
  // read.
  virtual std::optional<std::span<const std::uint8_t>> view(std::uint64_t offset,
                                                            std::size_t len) = 0;
  // The same bytes as an owned buffer (spares a copy when the file is read straight into it).
  virtual std::optional<std::vector<std::uint8_t>> take(std::uint64_t offset, std::size_t len) = 0;

 protected:
  // Subtracting instead of adding offset and len avoids a wrap on huge values; the first test
  // keeps the difference from going below zero.
  bool inside(std::uint64_t offset, std::size_t len) const {
    return offset <= size() && len <= size() - offset;
  }
};

// Holds only a span, so the caller's bytes must outlive it. Its views survive further calls, but
// code written against ByteSource must not count on that.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::optional<std::span<const std::uint8_t>> view(std::uint64_t offset,
                                                    std::size_t len) override {
    if (!inside(offset, len)) return std::nullopt;
    return bytes_.subspan(static_cast<std::size_t>(offset), len);
  }
  std::optional<std::vector<std::uint8_t>> take(std::uint64_t offset, std::size_t len) override {
    if (!inside(offset, len)) return std::nullopt;
    const auto v = bytes_.subspan(static_cast<std::size_t>(offset), len);
    return std::vector<std::uint8_t>(v.begin(), v.end());
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Serves views from one buffered window, which the next view may replace, making earlier views
// dangle. take reads into its own buffer and leaves the window alone.
class FileSource final : public ByteSource {
 public:
  FileSource(std::ifstream& file, std::uint64_t size) : file_(file), size_(size) {}
  std::uint64_t size() const override { return size_; }

  std::optional<std::span<const std::uint8_t>> view(std::uint64_t offset,
                                                    std::size_t len) override {
    if (!inside(offset, len)) return std::nullopt;
    // The start is compared first because the unsigned subtraction would wrap. With a 65,536-byte
    // window at 1000, 46 bytes at 66000 end at 65,046 within it and are served; at 66500 they
    // would end at 65,546 and cause a read.
    const bool cached = offset >= window_start_ && offset - window_start_ + len <= window_.size();
    if (!cached) {
      // Read ahead so that walking the directory header by header costs one read per window.
      const std::uint64_t want =
          std::min<std::uint64_t>(std::max(len, kReadWindow), size_ - offset);
      auto bytes = take(offset, static_cast<std::size_t>(want));
      // A file that shrank may still hold the bytes asked for, if not the read-ahead.
      if (!bytes && want > len) bytes = take(offset, len);
      if (!bytes) return std::nullopt;
      // The window and its start change together, and only after a successful read, so a failure
      // leaves the old window usable.
      window_ = std::move(*bytes);
      window_start_ = offset;
    }
    return std::span<const std::uint8_t>(window_).subspan(
        static_cast<std::size_t>(offset - window_start_), len);
  }

  std::optional<std::vector<std::uint8_t>> take(std::uint64_t offset, std::size_t len) override {
    if (!inside(offset, len)) return std::nullopt;
    std::vector<std::uint8_t> out(len);
    // An earlier failed read leaves error bits on the shared stream that would make this read fail
    // too, so they are cleared before seeking.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(len));
    if (!file_ || static_cast<std::size_t>(file_.gcount()) != len) return std::nullopt;
    return out;
  }

 private:
  std::ifstream& file_;
  std::uint64_t size_;
  std::vector<std::uint8_t> window_;
  std::uint64_t window_start_ = 0;
};

// [SECTION] Listing and extraction over a source

Result<std::vector<ZipEntry>> list_entries(ByteSource& src) {
  const std::uint64_t len = src.size();
  if (len < kEndSize) return Err(too_short_error());

  // A file shorter than the window is searched from its first byte.
  const std::uint64_t lowest = len > kEndWindow ? len - kEndWindow : 0;
  const auto tail = src.view(lowest, static_cast<std::size_t>(len - lowest));
  if (!tail) return Err(end_not_found_error());
  std::optional<std::uint64_t> end_at;
  // Searches backwards, so the signature nearest the end wins. It starts at len - 22, the last
  // place a whole record fits, which also keeps the field reads below in range. The test precedes
  // the decrement, so lowest itself is examined and p never wraps.
  for (std::uint64_t p = len - kEndSize + 1; p-- > lowest;) {
    if (bytes::u32le(*tail, static_cast<std::size_t>(p - lowest)) == kEndSignature) {
      end_at = p - lowest;
      break;
    }
  }
  if (!end_at) return Err(end_not_found_error());
  // Both fields must be read before the next view call, which may replace the bytes behind tail.
  const std::uint16_t count = bytes::u16le(*tail, static_cast<std::size_t>(*end_at + 10));
  std::uint64_t pos = bytes::u32le(*tail, static_cast<std::size_t>(*end_at + 16));

  std::vector<ZipEntry> entries;
  // A hostile count cannot make us reserve more headers than the bytes could hold.
  const std::uint64_t room = pos < len ? (len - pos) / kCentralSize : 0;
  entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, room)));
  // Stops at the declared count or at the first place without a central signature; in the latter
  // case the entries found so far are returned without error. A header that starts but is cut
  // short is an error.
  while (entries.size() < count) {
    if (pos >= len || len - pos < 4) break;
    // The signature is viewed alone because fewer than 46 bytes may remain where the directory
    // ends.
    const auto sig = src.view(pos, 4);
    if (!sig) return Err(truncated_central_directory_error());
    if (bytes::u32le(*sig, 0) != kCentralSignature) break;
    if (len - pos < kCentralSize) return Err(truncated_central_directory_error());
    const auto head = src.view(pos, kCentralSize);
    if (!head) return Err(truncated_central_directory_error());
    // All fields are copied out of head before the name is viewed, since that view may replace the
    // window head points into.
    ZipEntry e;
    e.method = bytes::u16le(*head, 10);
    e.crc32 = bytes::u32le(*head, 16);
    e.compressed_size = bytes::u32le(*head, 20);
    e.uncompressed_size = bytes::u32le(*head, 24);
    const std::uint16_t name_len = bytes::u16le(*head, 28);
    const std::uint16_t extra_len = bytes::u16le(*head, 30);
    const std::uint16_t comment_len = bytes::u16le(*head, 32);
    e.local_header_offset = bytes::u32le(*head, 42);
    if (len - pos - kCentralSize < name_len) return Err(truncated_central_directory_error());
    const auto name = src.view(pos + kCentralSize, name_len);
    if (!name) return Err(truncated_central_directory_error());
    e.name = unicode::to_utf8_lossy(
        std::string_view(reinterpret_cast<const char*>(name->data()), name->size()));
    entries.push_back(std::move(e));
    // Extra field and comment are not checked against the file size here; if they run past the
    // end, the test at the top of the loop stops the walk.
    pos += kCentralSize + name_len + extra_len + comment_len;
  }
  return entries;
}

// Sizes, method and CRC come from the directory entry; the local header only places the data. The
// entry must therefore come from a listing of the same source.
Result<std::vector<std::uint8_t>> read_entry(ByteSource& src, const ZipEntry& entry) {
  const std::uint64_t len = src.size();
  const std::uint64_t at = entry.local_header_offset;
  // An offset outside the source or a wrong signature is reported as corrupt, while a record or
  // data cut short is reported as truncated.
  if (at >= len || len - at < 4) return Err(corrupt_local_header_error(entry));
  const auto sig = src.view(at, 4);
  if (!sig) return Err(truncated_entry_error(entry));
  if (bytes::u32le(*sig, 0) != kLocalSignature) return Err(corrupt_local_header_error(entry));
  if (len - at < kLocalSize) return Err(truncated_entry_error(entry));
  const auto head = src.view(at, kLocalSize);
  if (!head) return Err(truncated_entry_error(entry));
  // The local lengths place the data; they may differ from the directory's (extra fields
  // often do).
  const std::uint64_t data_at = at + kLocalSize + bytes::u16le(*head, 26) + bytes::u16le(*head, 28);
  // A local header at 100 with a 10-byte name and 20 extra bytes puts the data at 160. The first
  // test keeps the subtraction in the second from wrapping.
  if (data_at > len || len - data_at < entry.compressed_size)
    return Err(truncated_entry_error(entry));

  std::vector<std::uint8_t> out;
  // Method 0 is stored data, copied as it is; method 8 is raw deflate. Other methods are refused.
  if (entry.method == 0) {
    auto data = src.take(data_at, entry.compressed_size);
    if (!data) return Err(truncated_entry_error(entry));
    out = std::move(*data);
  } else if (entry.method == 8) {
    // A view is enough here because the source is not touched again before inflating ends.
    const auto data = src.view(data_at, entry.compressed_size);
    if (!data) return Err(truncated_entry_error(entry));
    // Inflating to the declared size bounds the output by what the directory promised and
    // by what the compressed bytes could honestly expand to.
    InflateResult r = inflate_raw(*data, entry.uncompressed_size);
    if (r.error) {
      const char* why = *r.error == InflateError::BadData
                            ? "invalid deflate data"
                            : "the data do not inflate to the declared size";
      return Err(zip_entry_error_inflate(entry, why));
    }
    out = std::move(r.bytes);
  } else {
    return Err(unsupported_method_error(entry));
  }
  // The CRC covers the uncompressed bytes, so one check after the branches serves both methods.
  if (crc32_z(0, out.data(), out.size()) != entry.crc32) return Err(crc_mismatch_error(entry));
  return out;
}

Result<std::optional<std::vector<std::uint8_t>>> read_entry_by_name(
    ByteSource& src, std::span<const ZipEntry> entries, std::string_view name) {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const ZipEntry& e) { return e.name == name; });
  // A name not listed is a success holding nullopt, which lets callers tell it from a failed read.
  // Names compare exactly, and the first of several equal ones is taken.
  if (it == entries.end()) return std::optional<std::vector<std::uint8_t>>();
  auto bytes = read_entry(src, *it);
  if (!bytes) return std::move(bytes).take_error();
  return std::optional<std::vector<std::uint8_t>>(std::move(*bytes));
}

// Only the name's side is folded, as the constant is already lower case. "Run01/RUNLAPHEADER.XML"
// matches.
bool ends_with_run_lap_header(std::string_view name) {
  if (name.size() < kRunLapHeaderLower.size()) return false;
  const std::string_view tail = name.substr(name.size() - kRunLapHeaderLower.size());
  return std::equal(tail.begin(), tail.end(), kRunLapHeaderLower.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

}  // namespace

// [SECTION] Public forms

std::string zip_entry_error_inflate(const ZipEntry& entry, std::string_view description) {
  return fmt::format(
      fmt::runtime(translate("Décompression de « {} » échouée : {}", "Failed to inflate “{}”: {}")),
      entry.name, description);
}

std::string truncated_central_directory_error() {
  return translate("Zip tronqué (répertoire central).", "Truncated zip (central directory).");
}

Result<std::vector<ZipEntry>> zip_list_entries(std::span<const std::uint8_t> archive) {
  MemorySource src(archive);
  return list_entries(src);
}

Result<std::vector<std::uint8_t>> zip_read_entry(std::span<const std::uint8_t> archive,
                                                 const ZipEntry& entry) {
  MemorySource src(archive);
  return read_entry(src, entry);
}

// The directory is walked again on each call; to read many entries, list once and use
// zip_read_entry.
Result<std::optional<std::vector<std::uint8_t>>> zip_read_entry_by_name(
    std::span<const std::uint8_t> archive, std::string_view name) {
  MemorySource src(archive);
  auto entries = list_entries(src);
  if (!entries) return std::move(entries).take_error();
  return read_entry_by_name(src, *entries, name);
}

bool zip_has_run_lap_header(std::span<const ZipEntry> entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [](const ZipEntry& e) { return ends_with_run_lap_header(e.name); });
}

// Bytes that cannot be listed as a ZIP give false, not an error.
bool zip_has_run_lap_header(std::span<const std::uint8_t> archive) {
  const auto entries = zip_list_entries(archive);
  return entries && zip_has_run_lap_header(std::span<const ZipEntry>(*entries));
}

ZipFile::ZipFile(std::unique_ptr<std::ifstream> file, std::uint64_t size,
                 std::vector<ZipEntry> entries)
    : file_(std::move(file)), size_(size), entries_(std::move(entries)) {}
ZipFile::ZipFile(ZipFile&&) noexcept = default;
ZipFile& ZipFile::operator=(ZipFile&&) noexcept = default;
ZipFile::~ZipFile() = default;

Result<ZipFile> ZipFile::open(const std::filesystem::path& path) {
  std::error_code ec;
  // Tested first because some systems let a directory be opened as a stream, with failure only on
  // reading.
  if (std::filesystem::is_directory(path, ec)) {
    return Err(cannot_open_error(std::make_error_code(std::errc::is_a_directory).message()));
  }
  auto file = std::make_unique<std::ifstream>();
  // Cleared so that a stale value is not reported; if the failed open sets none, ENOENT stands in.
  errno = 0;
  file->open(path, std::ios::binary);
  if (!file->is_open())
    return Err(cannot_open_error(system_error_text(errno != 0 ? errno : ENOENT)));
  // The size is taken once and bounds all later reads. If the file shrinks afterwards, reads past
  // its new end fail as truncated.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return Err(cannot_open_error(ec.message()));
  FileSource src(*file, size);
  auto entries = list_entries(src);
  if (!entries) return std::move(entries).take_error();
  return ZipFile(std::move(file), size, std::move(*entries));
}

// Each call starts with an empty window but moves the position of the one shared stream, so reads
// on the same ZipFile must not overlap.
Result<std::vector<std::uint8_t>> ZipFile::read(const ZipEntry& entry) {
  FileSource src(*file_, size_);
  return read_entry(src, entry);
}

// Searches the listing made by open, so the directory is not read again.
Result<std::optional<std::vector<std::uint8_t>>> ZipFile::read_by_name(std::string_view name) {
  FileSource src(*file_, size_);
  return read_entry_by_name(src, entries_, name);
}

}  // namespace vexo
