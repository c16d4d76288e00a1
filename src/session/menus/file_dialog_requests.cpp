#include "session/menus/file_dialog_requests.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "data/logger_open.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

// The formats as a user knows them; a family's extensions are those the dispatcher hands to
// one of its readers, so a ZIP archive belongs to both the Pi Toolbox and WinTAX families.
struct FormatFamily {
  const char* fr;
  const char* en;
  std::initializer_list<OpenedReader> readers;
};

constexpr FormatFamily kFamilies[] = {
    {"CSV", "CSV", {OpenedReader::Csv}},
    {"Cosworth PDS", "Cosworth PDS", {OpenedReader::Pds}},
    {"Export Pi Toolbox (MAT/ZIP)",
     "Pi Toolbox export (MAT/ZIP)",
     {OpenedReader::Mat, OpenedReader::ZipArchive}},
    {"Run WinTAX (ZIP/ZTX)",
     "WinTAX run (ZIP/ZTX)",
     {OpenedReader::ZipArchive, OpenedReader::WinTaxRun}},
    {"MoTeC (LD)", "MoTeC (LD)", {OpenedReader::Motec}},
};
// The program's own save format: listed last on opening, the only filter on saving.
constexpr FormatFamily kV3dFamily = {
    "Sauvegarde Vexo3D (V3D)", "Vexo3D save (V3D)", {OpenedReader::V3d}};

fw::FileFilter family_filter(const FormatFamily& family) {
  fw::FileFilter filter{translate(family.fr, family.en), {}};
  for (const OpenedExtension& e : kOpenedExtensions) {
    if (std::find(family.readers.begin(), family.readers.end(), e.reader) != family.readers.end()) {
      filter.extensions.emplace_back(e.extension);
    }
  }
  return filter;
}

// "Données (CSV, PDS, …)": every extension, upper case, in the table's order.
fw::FileFilter every_format_filter() {
  fw::FileFilter filter{translate("Données (", "Data ("), opened_extensions()};
  for (std::size_t i = 0; i < filter.extensions.size(); ++i) {
    if (i > 0) filter.name += ", ";
    for (const char c : filter.extensions[i]) {
      filter.name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  filter.name += ')';
  return filter;
}

fw::FileFilter v3d_filter() {
  return family_filter(kV3dFamily);
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::vector<fw::FileFilter> session_open_filters() {
  std::vector<fw::FileFilter> filters{every_format_filter()};
  for (const FormatFamily& family : kFamilies) filters.push_back(family_filter(family));
  filters.push_back(v3d_filter());
  // Anything the table does not know is still read, as CSV: a logger export named .txt too.
  filters.push_back({translate("Tous les fichiers", "All files"), {}});
  return filters;
}

std::string proposed_v3d_name(std::string_view source_path) {
  // Session paths may come from either system's files (a layout saved on Windows), so both
  // slashes separate; trailing separators and "." components name no file of their own.
  std::string_view rest = source_path;
  std::string_view name;
  while (!rest.empty()) {
    while (!rest.empty() && is_separator(rest.back())) rest.remove_suffix(1);
    std::size_t cut = rest.size();
    while (cut > 0 && !is_separator(rest[cut - 1])) --cut;
    name = rest.substr(cut);
    rest = rest.substr(0, cut);
    if (name != ".") break;
    name = {};
  }
  // A parent-folder component or a bare drive ("C:") names no file either.
  const bool drive = name.size() == 2 && name[1] == ':' && rest.empty();
  if (name.empty() || name == ".." || drive) return "capture.v3d";
  const std::size_t dot = name.rfind('.');
  const std::string_view stem =
      dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
  return std::string(stem) + ".v3d";
}

namespace {

std::filesystem::path v3d_save_folder(std::string_view source_path) {
  const std::filesystem::path folder = std::filesystem::path(source_path).parent_path();
  if (folder.empty()) return {};
  // A session opened by a relative path was found from the working folder, which the
  // program never changes; the dialog wants it whole.
  std::error_code ec;
  std::filesystem::path whole = std::filesystem::absolute(folder, ec);
  return ec ? std::filesystem::path() : whole;
}

}  // namespace

fw::SaveFileRequest v3d_save_request(std::string_view source_path) {
  return {{v3d_filter()}, "v3d", proposed_v3d_name(source_path), v3d_save_folder(source_path)};
}

std::vector<fw::FileFilter> glossary_filters() {
  return {{"JSON", {"json"}}};
}

fw::SaveFileRequest glossary_export_request() {
  return {glossary_filters(), "json", "glossaire.json"};
}

}  // namespace vexo
