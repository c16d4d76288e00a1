#pragma once
// ZIP archives as the loggers' exports hold them: the central directory is listed and one
// entry at a time is extracted, stored (method 0) or deflated (method 8), and checked
// against its CRC-32. Two forms share one implementation:
//  - over archive bytes already in memory (the free functions);
//  - over a file on disk (`ZipFile`), which reads only the end record, the central
//    directory and the entries asked for, never the whole archive.
// Nothing is written and no state is kept between calls. ZIP64 records are not recognised.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vexo {

// One entry of the central directory.
struct ZipEntry {
  // The stored name decoded as UTF-8, each invalid sequence replaced by U+FFFD. It keeps its
  // folder part as written (Run01/RunLapHeader.xml; some tools write backslashes).
  std::string name;
  std::uint32_t uncompressed_size = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t local_header_offset = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflate; anything else is refused on extraction
  std::uint32_t crc32 = 0;   // from the central directory, which is right even when the
                             // local header defers it to a data descriptor
};

// [SECTION] Archive bytes in memory

// The entries in central-directory order; no entry data is read. A directory that ends
// early (fewer headers than the end record counts, or other bytes where a header should
// be) gives the entries read so far.
Result<std::vector<ZipEntry>> zip_list_entries(std::span<const std::uint8_t> archive);

// The uncompressed bytes of one listed entry, found through its local header.
Result<std::vector<std::uint8_t>> zip_read_entry(std::span<const std::uint8_t> archive,
                                                 const ZipEntry& entry);

// The bytes of the first listed entry whose name equals `name` byte for byte (letter case
// and folder part included); nullopt when no entry has that name; the error of the
// listing or of the extraction otherwise.
Result<std::optional<std::vector<std::uint8_t>>> zip_read_entry_by_name(
    std::span<const std::uint8_t> archive, std::string_view name);

// Whether some entry's name, at least 16 bytes long, ends with "RunLapHeader.xml" without
// regard to ASCII letter case: the archive is then a WinTAX run. False when the archive
// cannot be listed.
bool zip_has_run_lap_header(std::span<const std::uint8_t> archive);
// The same test over entries already listed.
bool zip_has_run_lap_header(std::span<const ZipEntry> entries);

// "Décompression de « name » échouée : description" / "Failed to inflate “name”: description",
// in the current language.
std::string zip_entry_error_inflate(const ZipEntry& entry, std::string_view description);
// "Zip tronqué (répertoire central)." / "Truncated zip (central directory).", in the current
// language.
std::string truncated_central_directory_error();

// [SECTION] Archive on disk

// An open archive file with its listed central directory. Extraction reads only the entry's
// local header and data, each checked against the file's length first.
class ZipFile {
 public:
  // Opens and lists the archive. A file that cannot be opened gives "Ouverture impossible :
  // reason" / "Cannot open file: reason"; otherwise the listing errors of zip_list_entries.
  static Result<ZipFile> open(const std::filesystem::path& path);

  ZipFile(ZipFile&&) noexcept;
  ZipFile& operator=(ZipFile&&) noexcept;
  ~ZipFile();

  const std::vector<ZipEntry>& entries() const { return entries_; }
  std::uint64_t file_size() const { return size_; }

  // As zip_read_entry, on the file. Bytes that can no longer be read (the file shrank)
  // give the truncated-entry text.
  Result<std::vector<std::uint8_t>> read(const ZipEntry& entry);
  // As zip_read_entry_by_name, on the file.
  Result<std::optional<std::vector<std::uint8_t>>> read_by_name(std::string_view name);
  // As zip_has_run_lap_header, on the listed entries.
  bool has_run_lap_header() const {
    return zip_has_run_lap_header(std::span<const ZipEntry>(entries_));
  }

 private:
  ZipFile(std::unique_ptr<std::ifstream> file, std::uint64_t size, std::vector<ZipEntry> entries);

  std::unique_ptr<std::ifstream> file_;
  std::uint64_t size_ = 0;
  std::vector<ZipEntry> entries_;
};

}  // namespace vexo
