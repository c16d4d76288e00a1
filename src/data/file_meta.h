#pragma once
// Which tool produced a session file or folder and, where the file says so cheaply, who
// drove what, where and when. The folder browser calls this for every entry it lists, so
// only the head of a file is read (1,600 bytes of a MoTeC header, 64 of a PDS file, 4,096
// of a CSV file) or a few small XML files; a ZIP archive is read through its directory.
// Nothing is reported: whatever cannot be read leaves its texts empty.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

struct FileMeta {
  std::string format_label;  // "MoTeC", "WinTAX", "Pi Toolbox", "Cosworth PDS", "CSV", "V3D", else
                             // the extension in capitals
  std::string driver_name;
  std::string run_label;
  std::string track_name;
  std::string car_name;
  std::string date_text;

  bool operator==(const FileMeta&) const = default;
};

// Never fails; a folder without "RunLapHeader.xml" gives six empty texts.
FileMeta detect_file_meta(const std::filesystem::path& path);

// The details of a WinTAX run from the texts of its "RunLapHeader.xml", "Session.xml" and
// "Car.xml" (each possibly empty).
FileMeta read_run_xml_fields(std::string_view run_lap_header, std::string_view session,
                             std::string_view car);

// At most `max_bytes` from the start of the file; nullopt when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_file_head(const std::filesystem::path& path,
                                                        std::size_t max_bytes);

// A fixed-place text field of a binary header: the bytes from `offset` up to `length` or
// the end of the buffer, cut at the first zero byte, decoded as Latin-1 and stripped of
// white space; empty when the field starts beyond the buffer.
std::string header_text_field(std::span<const std::uint8_t> bytes, std::size_t offset,
                              std::size_t length);

}  // namespace vexo
