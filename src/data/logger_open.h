#pragma once
// The single entry that turns one logger file on disk into a Dataset, whatever wrote it:
// a reader is picked by the file's extension, and anything unrecognised goes to the CSV
// import. Reader errors come back unchanged; warnings travel in the dataset's notes.

#include <array>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/dataset.h"
#include "data/v3d_reader.h"

namespace vexo {

// What reads a file. A ZIP archive is looked into before a reader is chosen: it may hold a
// WinTAX run or a MATLAB export.
enum class OpenedReader { Csv, Pds, Mat, ZipArchive, WinTaxRun, Motec, V3d };

struct OpenedExtension {
  std::string_view extension;  // lower case, without the dot
  OpenedReader reader;
};

// The extensions the dispatcher knows, in the order the open dialogs list them. The dialogs'
// filters are built from this table, so a format added here is offered there too.
inline constexpr std::array<OpenedExtension, 7> kOpenedExtensions = {{
    {"csv", OpenedReader::Csv},
    {"pds", OpenedReader::Pds},
    {"mat", OpenedReader::Mat},
    {"zip", OpenedReader::ZipArchive},
    {"ztx", OpenedReader::WinTaxRun},
    {"ld", OpenedReader::Motec},
    {"v3d", OpenedReader::V3d},
}};

// The extensions of `kOpenedExtensions`, in its order.
std::vector<std::string> opened_extensions();

// The reader the file's extension selects; CSV for any extension not in the table.
OpenedReader reader_for(const std::filesystem::path& path);

// A stop requested through `stop` ends the read of the biggest formats (CSV, V3D, PDS) early
// with `read_cancelled()`.
Result<Dataset> load_data_file(const std::filesystem::path& path, std::stop_token stop = {});

// The dataset of a V3D reading without the lap settings and aliases stored beside it (the
// comparison list and the merge window need only the channels).
Dataset take_dataset_core(V3dSession session);

// The extension as the dispatcher sees it: the text after the last dot of the file name,
// ASCII letters lower-cased; none without a dot, with only a leading dot, or when it is not
// valid UTF-8.
std::optional<std::string> logger_extension(const std::filesystem::path& path);

}  // namespace vexo
