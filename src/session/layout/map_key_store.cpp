#include "session/layout/map_key_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "base/atomic_file.h"
#include "base/platform.h"

namespace vexo {
namespace {

constexpr std::string_view kKeyFileName = "maptiler_key";
// A key is a few dozen characters; a larger file is not ours.
constexpr std::size_t kKeyFileLimitBytes = 4096;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The configuration folder may be shared with other programs and is left as it is; the
// program's own folder is made for the owner alone.
Result<void> make_key_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (folder.has_parent_path()) {
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (ec) return Err(ec.message());
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Err(system_error_text(errno));
  return Ok();
}

}  // namespace

std::optional<std::filesystem::path> map_key_folder() {
  if (auto config = platform::user_config_dir()) return *config / "vexoviewer";
  return std::nullopt;
}

std::optional<std::string> read_stored_map_key() {
  const auto folder = map_key_folder();
  if (!folder) return std::nullopt;
  return read_stored_map_key_in(*folder);
}

Result<void> store_map_key(std::string_view key) {
  const auto folder = map_key_folder();
  if (!folder) return Err(system_error_text(ENOENT));
  return store_map_key_in(*folder, key);
}

std::optional<std::string> read_stored_map_key_in(const std::filesystem::path& folder) {
  auto bytes = read_file_bytes_at_most(folder / kKeyFileName, kKeyFileLimitBytes);
  if (!bytes) return std::nullopt;
  std::string key(bytes->begin(), bytes->end());
  // A key typed into the file by hand may end with a line break.
  while (!key.empty() && is_blank(key.back())) key.pop_back();
  std::size_t first = 0;
  while (first < key.size() && is_blank(key[first])) ++first;
  key.erase(0, first);
  if (key.empty()) return std::nullopt;
  return key;
}

Result<void> store_map_key_in(const std::filesystem::path& folder, std::string_view key) {
  const std::filesystem::path file = folder / kKeyFileName;
  if (key.empty()) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) return Err(ec.message());
    return Ok();
  }
  if (auto made = make_key_folder(folder); !made) return made;
  return write_file_atomic(file, key, FileAccess::OwnerOnly);
}

}  // namespace vexo
