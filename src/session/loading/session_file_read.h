#pragma once
// Reading a session or logger file into memory, apart from installing it: the read is the
// slow half of an open, so it runs on a worker while the window keeps drawing, and only the
// install touches the application state.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

#include "base/background_job.h"
#include "base/result.h"
#include "data/alias_config.h"
#include "data/dataset.h"
#include "data/lap_config.h"
#include "session/loading/session_preparation.h"

namespace vexo {

// What only a V3D file carries beside its data set.
struct V3dHeaderExtras {
  std::optional<LapConfig> laps;
  std::vector<AliasConfig> aliases;
};

struct SessionFile {
  Dataset dataset;
  std::optional<V3dHeaderExtras> extras;  // V3D files only
  // Set by the worker that prepared the data set for its install; an install without it
  // prepares the data set itself.
  std::optional<SessionPreparation> prepared;
  // The loaded session merged with other sources: the install carries on that session, whose
  // video and views stay, rather than opening another file.
  bool continues_session = false;
};

// The extension test of the open path: the dispatcher's table selects the V3D reader
// ("v3d" in any case).
bool has_v3d_extension(const std::filesystem::path& path);

// "v3d" in any letter case goes to the V3D reader with its header extras, any other path to
// the logger importers. The reader's own error text on failure; `read_cancelled()` once a
// stop is requested through `stop` (the biggest formats look between their pieces).
Result<SessionFile> read_session_file(const std::filesystem::path& path, std::stop_token stop = {});

// The file being read for the next session. Only the newest open counts: a read it replaces
// is dropped, which asks it to stop and leaves it to end off the frame, and its result is
// thrown away. The quit waits for one piece of a file rather than the whole of it.
struct SessionOpening {
  std::filesystem::path path;
  BackgroundJob<SessionFile> job;
};

struct SessionOpens {
  std::optional<SessionOpening> pending;
};

}  // namespace vexo
