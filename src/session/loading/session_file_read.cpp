/*
 * Reads a file with the reader its extension selects and brings both outcomes to one shape, where
 * only the V3D branch fills the extras.
 */
#include "session/loading/session_file_read.h"

#include <utility>

#include "data/logger_open.h"
#include "data/v3d_reader.h"

namespace vexo {

bool has_v3d_extension(const std::filesystem::path& path) {
  return reader_for(path) == OpenedReader::V3d;
}

Result<SessionFile> read_session_file(const std::filesystem::path& path, std::stop_token stop) {
  if (has_v3d_extension(path)) {
    auto v3d = read_v3d_file(path, 0, stop);
    if (!v3d) return Err(v3d.error());
    // The members left out keep their defaults, so an install prepares this data set itself.
    return SessionFile{std::move(v3d->dataset),
                       V3dHeaderExtras{std::move(v3d->laps), std::move(v3d->aliases)}};
  }
  auto other = load_data_file(path, std::move(stop));
  if (!other) return Err(other.error());
  return SessionFile{std::move(*other), std::nullopt};
}

}  // namespace vexo
