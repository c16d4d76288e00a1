/*
 * Plays back prepared answers in place of real dialogs: each call logs its question, then takes
 * the front of one queue shared by all three kinds, so answers must be queued in the order the
 * dialogs will open.
 */
#include "VexoFramework/testing/scripted_file_dialogs.h"

namespace vexo::fw::testing {

std::optional<std::filesystem::path> ScriptedFileDialogs::next() {
  if (answers_.empty()) return std::nullopt;
  auto out = std::move(answers_.front());
  answers_.pop_front();
  return out;
}

std::optional<std::filesystem::path> ScriptedFileDialogs::open_file(
    const std::vector<FileFilter>& filters) {
  asked_.push_back({DialogKind::Open, filters, {}, {}});
  return next();
}

std::optional<std::filesystem::path> ScriptedFileDialogs::save_file(
    const SaveFileRequest& request) {
  asked_.push_back({DialogKind::Save, request.filters, request.default_extension,
                    request.default_name, request.folder});
  // The real dialog completes a name typed without an extension; so does the script.
  auto out = next();
  // A cancel stays empty here; only a chosen path is completed.
  if (out) out = with_default_extension(*out, request.default_extension);
  return out;
}

std::optional<std::filesystem::path> ScriptedFileDialogs::choose_folder() {
  asked_.push_back({DialogKind::Folder, {}, {}, {}});
  return next();
}

}  // namespace vexo::fw::testing
