#include "data/file_meta.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#include "base/unicode.h"
#include "data/le_bytes.h"
#include "data/xml_scan.h"
#include "data/zip_archive.h"

namespace vexo {

namespace {

// Side files of a run are a few kilobytes; anything past this is not one and is not read
// (a folder of such entries must not make the browser read megabytes per line).
constexpr std::uint64_t kMaxSideFile = 1u << 20;

constexpr std::string_view kRunLapHeader = "RunLapHeader.xml";
constexpr std::string_view kSession = "Session.xml";
constexpr std::string_view kCar = "Car.xml";

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string upper(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    unicode::append_utf8(
        out,
        static_cast<char32_t>(u_toupper(static_cast<UChar32>(unicode::decode_utf8(text, pos)))));
  }
  return out;
}

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The extension with its ASCII letters lower-cased; "" when the name has none or it is not
// valid UTF-8.
std::string lower_extension(const std::filesystem::path& path) {
  const std::u8string ext = path.extension().u8string();
  if (ext.size() < 2) return {};
  const std::string text(ext.begin() + 1, ext.end());
  if (!unicode::is_valid_utf8(text)) return {};
  return ascii_lower(text);
}

FileMeta label_only(std::string label) {
  FileMeta meta;
  meta.format_label = std::move(label);
  return meta;
}

// A small side file as UTF-8 text; empty when missing, unreadable, oversized or not UTF-8.
std::string read_side_file(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxSideFile) return {};
  auto bytes = read_file_head(path, static_cast<std::size_t>(size));
  if (!bytes) return {};
  std::string text(as_text(*bytes));
  return unicode::is_valid_utf8(text) ? text : std::string();
}

// [SECTION] Readers of each kind

FileMeta motec_meta(const std::filesystem::path& path, const std::string& fallback) {
  const auto head = read_file_head(path, 1600);
  if (!head || head->size() < 484 || bytes::u32le(*head, 0) != 0x40) return label_only(fallback);
  FileMeta meta;
  meta.format_label = "MoTeC";
  meta.driver_name = header_text_field(*head, 158, 64);
  meta.car_name = header_text_field(*head, 222, 64);
  meta.track_name = header_text_field(*head, 350, 64);
  meta.run_label = header_text_field(*head, 1508, 64);
  const std::string joined =
      fmt::format("{} {}", header_text_field(*head, 94, 16), header_text_field(*head, 126, 16));
  meta.date_text = std::string(unicode::trim(joined));
  return meta;
}

FileMeta pds_meta(const std::filesystem::path& path, const std::string& fallback) {
  const auto head = read_file_head(path, 64);
  if (!head) return label_only(fallback);
  FileMeta meta;
  meta.format_label = "Cosworth PDS";
  if (head->size() >= 36) {
    const int year = bytes::u16le(*head, 24);
    const int month = bytes::u16le(*head, 26);
    const int day = bytes::u16le(*head, 30);
    const int hour = bytes::u16le(*head, 32);
    const int minute = bytes::u16le(*head, 34);
    if (year >= 2000 && year <= 2100 && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
      meta.date_text = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", year, month, day, hour, minute);
    }
  }
  return meta;
}

FileMeta csv_meta(const std::filesystem::path& path, const std::string& fallback) {
  const auto head = read_file_head(path, 4096);
  if (!head) return label_only(fallback);
  FileMeta meta;
  meta.format_label = "CSV";
  const std::string text = unicode::to_utf8_lossy(as_text(*head));
  const std::size_t first_end = text.find('\n');
  if (first_end == std::string::npos)
    return meta;  // the header line alone, or longer than the head
  std::string_view row = std::string_view(text).substr(first_end + 1);
  if (const std::size_t end = row.find('\n'); end != std::string_view::npos) {
    row = row.substr(0, end);
    if (row.ends_with('\r')) row.remove_suffix(1);
  }
  const std::string_view stamp = unicode::trim(row.substr(0, row.find(',')));
  if (stamp.size() >= 10 && stamp[4] == '-') {
    std::size_t end = 0;
    for (int chars = 0; chars < 16 && end < stamp.size(); ++chars) unicode::decode_utf8(stamp, end);
    meta.date_text = std::string(stamp.substr(0, end));
  }
  return meta;
}

FileMeta run_folder_meta(const std::filesystem::path& folder) {
  return read_run_xml_fields(read_side_file(folder / kRunLapHeader),
                             read_side_file(folder / kSession), read_side_file(folder / kCar));
}

// The text of the first entry whose name, with backslashes as slashes and in lower-case
// ASCII, ends with `wanted` (itself lower-case).
std::string zip_side_text(ZipFile& zip, std::string_view wanted) {
  for (const ZipEntry& e : zip.entries()) {
    std::string name = ascii_lower(e.name);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!name.ends_with(wanted)) continue;
    if (e.uncompressed_size > kMaxSideFile) return {};
    auto bytes = zip.read(e);
    if (!bytes) return {};
    std::string text(as_text(*bytes));
    return unicode::is_valid_utf8(text) ? text : std::string();
  }
  return {};
}

FileMeta zip_meta(const std::filesystem::path& path, const std::string& fallback) {
  // An archive that opens but cannot be listed holds no run header: a Pi Toolbox export
  // as far as the label goes. Only a file that cannot be read at all keeps the extension.
  if (!std::ifstream(path, std::ios::binary).is_open()) return label_only(fallback);
  auto zip = ZipFile::open(path);
  if (!zip || !zip->has_run_lap_header()) return label_only("Pi Toolbox");
  const std::string header = zip_side_text(*zip, "runlapheader.xml");
  const std::string session = zip_side_text(*zip, "session.xml");
  const std::string car = zip_side_text(*zip, "car.xml");
  return read_run_xml_fields(header, session, car);
}

}  // namespace

// [SECTION] Shared pieces

std::optional<std::vector<std::uint8_t>> read_file_head(const std::filesystem::path& path,
                                                        std::size_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::vector<std::uint8_t> out(max_bytes);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(max_bytes));
  // A short file ends the read early (eof); a folder or an I/O error sets badbit.
  if (in.bad()) return std::nullopt;
  out.resize(static_cast<std::size_t>(in.gcount()));
  return out;
}

std::string header_text_field(std::span<const std::uint8_t> bytes, std::size_t offset,
                              std::size_t length) {
  if (offset >= bytes.size()) return {};
  auto field = bytes.subspan(offset, std::min(length, bytes.size() - offset));
  field = field.first(
      static_cast<std::size_t>(std::find(field.begin(), field.end(), 0) - field.begin()));
  const std::string text = unicode::latin1_to_utf8(as_text(field));
  return std::string(unicode::trim(text));
}

FileMeta read_run_xml_fields(std::string_view run_lap_header, std::string_view session,
                             std::string_view car) {
  FileMeta meta;
  meta.format_label = "WinTAX";
  meta.track_name = std::string(xml_tag_text(session, "Track"));
  meta.car_name = std::string(xml_tag_text(car, "Name"));
  meta.driver_name = std::string(xml_tag_text(car, "DriverName"));
  const std::string_view run = xml_entry_data(run_lap_header, "Run");
  const std::string_view name = xml_tag_text(session, "Name");
  if (!run.empty() && !name.empty()) {
    meta.run_label = fmt::format("Run {} — {}", run, name);
  } else if (!run.empty()) {
    meta.run_label = fmt::format("Run {}", run);
  } else {
    meta.run_label = std::string(name);
  }
  meta.date_text = std::string(xml_entry_data(run_lap_header, "LapDate"));
  return meta;
}

// [SECTION] Dispatch

FileMeta detect_file_meta(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    if (std::filesystem::is_regular_file(path / kRunLapHeader, ec)) return run_folder_meta(path);
    return {};
  }
  const std::string ext = lower_extension(path);
  const std::string fallback = upper(ext);
  if (ext == "ld") return motec_meta(path, fallback);
  if (ext == "zip") return zip_meta(path, fallback);
  if (ext == "ztx") return label_only("WinTAX");
  if (ext == "pds") return pds_meta(path, fallback);
  if (ext == "mat") return label_only("Pi Toolbox");
  if (ext == "csv") return csv_meta(path, fallback);
  if (ext == "v3d") return label_only("V3D");
  return label_only(fallback);
}

}  // namespace vexo
