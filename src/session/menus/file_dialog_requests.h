#pragma once
// What the open, save and glossary commands ask of the native file dialogs: the filters in
// the current language, the proposed file names and the folder a save opens in.

#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/platform/file_dialogs.h"

namespace vexo {

// The open dialog's filters: every supported format first, then one per format family, then
// every file.
std::vector<fw::FileFilter> session_open_filters();

// The stem of the source path's last component (either slash separates) with ".v3d";
// "capture.v3d" when the path names no file.
std::string proposed_v3d_name(std::string_view source_path);

// The V3D save dialog for a session read from `source_path`: its proposed name, in the folder
// the session was read from (a relative path taken from the working folder).
fw::SaveFileRequest v3d_save_request(std::string_view source_path);

// The single "JSON" filter of the glossary import and export.
std::vector<fw::FileFilter> glossary_filters();
fw::SaveFileRequest glossary_export_request();

}  // namespace vexo
