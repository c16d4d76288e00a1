#include "app/file_dialog_requests.h"

#include "windows/i18n.h"

namespace vexo {

namespace {

fw::FileFilter v3d_filter() {
  return {translate("Sauvegarde Vexo3D (V3D)", "Vexo3D save (V3D)"), {"v3d"}};
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::vector<fw::FileFilter> session_open_filters() {
  return {
      {translate("Données (CSV, PDS, MAT, ZIP, ZTX, LD, V3D)",
                 "Data (CSV, PDS, MAT, ZIP, ZTX, LD, V3D)"),
       {"csv", "pds", "mat", "zip", "ztx", "ld", "v3d"}},
      {"CSV", {"csv"}},
      {"Cosworth PDS", {"pds"}},
      {translate("Export Pi Toolbox (MAT/ZIP)", "Pi Toolbox export (MAT/ZIP)"), {"mat", "zip"}},
      {translate("Run WinTAX (ZIP/ZTX)", "WinTAX run (ZIP/ZTX)"), {"zip", "ztx"}},
      {"MoTeC (LD)", {"ld"}},
      v3d_filter(),
  };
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

fw::SaveFileRequest v3d_save_request(std::string_view source_path) {
  return {{v3d_filter()}, "v3d", proposed_v3d_name(source_path)};
}

std::vector<fw::FileFilter> glossary_filters() {
  return {{"JSON", {"json"}}};
}

fw::SaveFileRequest glossary_export_request() {
  return {glossary_filters(), "json", "glossaire.json"};
}

}  // namespace vexo
