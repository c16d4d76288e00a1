#pragma once
// File dialogs for tests: each call takes the next queued answer (a path, or a cancel) and
// records what it was asked. With nothing queued a call answers as a cancel, so a test that
// forgot an answer fails on its assertions instead of waiting for a user.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "VexoFramework/platform/file_dialogs.h"

namespace vexo::fw::testing {

enum class DialogKind { Open, Save, Folder };

struct DialogAsk {
  DialogKind kind = DialogKind::Open;
  std::vector<FileFilter> filters;  // open and save
  std::string default_extension;    // save only
  std::string default_name;         // save only
  std::filesystem::path folder;     // save only
  bool operator==(const DialogAsk&) const = default;
};

class ScriptedFileDialogs final : public FileDialogs {
 public:
  void answer(std::filesystem::path path) { answers_.emplace_back(std::move(path)); }
  void cancel() { answers_.emplace_back(std::nullopt); }

  const std::vector<DialogAsk>& asked() const { return asked_; }
  std::size_t unused_answers() const { return answers_.size(); }

  std::optional<std::filesystem::path> open_file(const std::vector<FileFilter>& filters) override;
  std::optional<std::filesystem::path> save_file(const SaveFileRequest& request) override;
  std::optional<std::filesystem::path> choose_folder() override;

 private:
  std::optional<std::filesystem::path> next();

  std::deque<std::optional<std::filesystem::path>> answers_;
  std::vector<DialogAsk> asked_;
};

}  // namespace vexo::fw::testing
