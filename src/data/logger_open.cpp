/*
 * Loads one logger file into a Dataset. Folders and video telemetry are sorted out first, then the
 * extension picks a reader from the table, with CSV as the fallback. A ZIP archive is the
 * exception: its contents decide between two readers. The stop token reaches only the PDS, V3D and
 * CSV readers.
 */
#include "data/logger_open.h"

#include "base/atomic_file.h"
#include "base/platform.h"
#include "base/unicode.h"
#include "data/csv_import.h"
#include "data/file_bytes.h"
#include "data/logger_text.h"
#include "data/mat_reader.h"
#include "data/motec_ld.h"
#include "data/pds_reader.h"
#include "data/video_telemetry.h"
#include "data/wintax_run.h"
#include "data/zip_archive.h"

namespace vexo {

std::optional<std::string> logger_extension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  // A name that only starts with a dot, such as ".csv", has no extension, while "run." yields an
  // empty one that matches no table entry and so ends up as CSV.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string ext = name.substr(dot + 1);
  if (!unicode::is_valid_utf8(ext)) return std::nullopt;
  // The bytes of multi-byte UTF-8 characters lie outside A to Z, so they pass unchanged.
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

std::vector<std::string> opened_extensions() {
  std::vector<std::string> out;
  out.reserve(kOpenedExtensions.size());
  for (const OpenedExtension& e : kOpenedExtensions) out.emplace_back(e.extension);
  return out;
}

OpenedReader reader_for(const std::filesystem::path& path) {
  const std::optional<std::string> ext = logger_extension(path);
  if (!ext) return OpenedReader::Csv;
  for (const OpenedExtension& e : kOpenedExtensions) {
    if (e.extension == *ext) return e.reader;
  }
  return OpenedReader::Csv;
}

Dataset take_dataset_core(V3dSession session) {
  return std::move(session.dataset);
}

Result<Dataset> load_data_file(const std::filesystem::path& path, std::stop_token stop) {
  const std::string text = platform::path_display(path);
  // A WinTAX run folder has no extension to go by: the run reader reads its header and
  // segments (and says so when the folder holds no run).
  std::error_code ec;
  // With an error code the check does not throw: a path that cannot be examined counts as no
  // folder and goes on to the steps below.
  if (std::filesystem::is_directory(path, ec)) return import_wintax_run(path);
  // Has to come before the switch: an extension missing from the table would otherwise be parsed
  // as CSV.
  if (goes_to_video_telemetry(path)) return Err(opened_video_telemetry_error(path));
  switch (reader_for(path)) {
    case OpenedReader::Motec:
      return read_motec_file(path);
    case OpenedReader::Pds:
      return read_pds_file(path, stop);
    case OpenedReader::Mat:
      return read_mat_file(path);
    case OpenedReader::WinTaxRun:
      return import_wintax_run(path);
    case OpenedReader::ZipArchive: {
      auto bytes = read_file_bytes(path);
      if (!bytes) return Err(cannot_open_error(bytes.error()));
      if (zip_has_run_lap_header(std::span<const std::uint8_t>(*bytes)))
        return import_wintax_zip(text, *bytes);
      // The bytes in hand are the file the MATLAB reader would read again.
      return read_mat_zip_bytes(text, *bytes);
    }
    case OpenedReader::V3d: {
      auto session = read_v3d_file(path, 0, stop);
      if (!session) return std::move(session).take_error();
      return take_dataset_core(std::move(*session));
    }
    case OpenedReader::Csv:
      break;
  }
  return import_csv(path, std::move(stop));
}

}  // namespace vexo
