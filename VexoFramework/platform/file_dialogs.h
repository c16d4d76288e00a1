#pragma once
// Native file dialogs: open one file with named filters, save one with a filter, a default
// extension, a proposed name and the folder it opens in, choose one folder. Every call is
// modal: it returns when the user has closed the dialog, with a path or nothing (cancelled,
// closed, or no dialog could be shown). No title or parent window is set.
//
// The shell holds one `FileDialogs` in its state: the GTK one in the program, a scripted one
// in tests (VexoFramework/testing/scripted_file_dialogs.h). Call only on the UI thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::fw {

struct FileFilter {
  std::string name;                     // shown, in the current language
  std::vector<std::string> extensions;  // without the dot; matched in any letter case; none
                                        // means every file
  bool operator==(const FileFilter&) const = default;
};

struct SaveFileRequest {
  std::vector<FileFilter> filters;
  std::string default_extension;  // without the dot; added to a name typed without one
  std::string default_name;       // the proposed file name, extension included
  std::filesystem::path folder;   // where the dialog opens; empty: wherever it chooses
  bool operator==(const SaveFileRequest&) const = default;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The first filter is in force when the dialog opens.
  virtual std::optional<std::filesystem::path> open_file(
      const std::vector<FileFilter>& filters) = 0;
  // Asks before replacing an existing file.
  virtual std::optional<std::filesystem::path> save_file(const SaveFileRequest& request) = 0;
  virtual std::optional<std::filesystem::path> choose_folder() = 0;
};

// The GTK 3 dialogs. GTK is initialised on first use without touching the C locale; when it
// cannot start (no display) every call returns nothing.
std::unique_ptr<FileDialogs> make_gtk_file_dialogs();

// A glob that matches the extension in any letter case: "v3d" → "*.[vV]3[dD]". Characters
// that are special to globs match any one character instead of themselves.
std::string case_insensitive_pattern(std::string_view extension);

// The path with ".ext" added when its file name has no extension (and an extension is given).
std::filesystem::path with_default_extension(const std::filesystem::path& path,
                                             std::string_view extension);

}  // namespace vexo::fw
