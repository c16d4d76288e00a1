#include "data/logger_open.h"

#include "base/atomic_file.h"
#include "base/platform.h"
#include "base/unicode.h"
#include "data/file_bytes.h"
#include "data/csv_import.h"
#include "data/logger_text.h"
#include "data/mat_reader.h"
#include "data/motec_ld.h"
#include "data/pds_reader.h"
#include "data/wintax_run.h"
#include "data/zip_archive.h"

namespace vexo {

std::optional<std::string> logger_extension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string ext = name.substr(dot + 1);
  if (!unicode::is_valid_utf8(ext)) return std::nullopt;
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

Dataset take_dataset_core(V3dSession session) { return std::move(session.dataset); }

Result<Dataset> load_data_file(const std::filesystem::path& path) {
  const std::string text = platform::path_display(path);
  // A WinTAX run folder has no extension to go by: the run reader reads its header and
  // segments (and says so when the folder holds no run).
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return import_wintax_run(path);
  const std::string ext = logger_extension(path).value_or("");
  if (ext == "ld") return read_motec_file(path);
  if (ext == "pds") return read_pds_file(path);
  if (ext == "mat") return read_mat_file(path);
  if (ext == "ztx") return import_wintax_run(path);
  if (ext == "zip") {
    auto bytes = read_file_bytes(path);
    if (!bytes) return Err(cannot_open_error(bytes.error()));
    if (zip_has_run_lap_header(std::span<const std::uint8_t>(*bytes))) return import_wintax_zip(text, *bytes);
    // The bytes in hand are the file the MATLAB reader would read again.
    return read_mat_zip_bytes(text, *bytes);
  }
  if (ext == "v3d") {
    auto session = read_v3d_file(path);
    if (!session) return std::move(session).take_error();
    return take_dataset_core(std::move(*session));
  }
  return import_csv(path);
}

}  // namespace vexo
