#pragma once
// The single entry that turns one logger file on disk into a Dataset, whatever wrote it:
// a reader is picked by the file's extension, and anything unrecognised goes to the CSV
// import. Reader errors come back unchanged; warnings travel in the dataset's notes.

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "data/dataset.h"
#include "data/v3d_reader.h"

namespace vexo {

Result<Dataset> load_data_file(const std::filesystem::path& path);

// The dataset of a V3D reading without the lap settings and aliases stored beside it (the
// comparison list and the merge window need only the channels).
Dataset take_dataset_core(V3dSession session);

// The extension as the dispatcher sees it: the text after the last dot of the file name,
// ASCII letters lower-cased; none without a dot, with only a leading dot, or when it is not
// valid UTF-8.
std::optional<std::string> logger_extension(const std::filesystem::path& path);

}  // namespace vexo
