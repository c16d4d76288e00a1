#pragma once
// Whole WinTAX runs: a run folder, a ZIP of one, or a lone segment archive. RunLapHeader.xml
// lists the recording segments as <Lap> blocks; they are ordered, laid end to end, read
// through wintax_archive.h, and the missing ones reported.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "data/dataset.h"

namespace vexo {

struct RunFolder {
  std::filesystem::path path;
};
struct RunZip {
  std::span<const std::uint8_t> archive;
  std::string prefix;  // the RunLapHeader.xml entry's folder part, as "Run01/"
};
using RunSource = std::variant<RunFolder, RunZip>;

// The fields of one <Lap> block by key (the first occurrence of a key counts).
using LapFields = std::map<std::string, std::string, std::less<>>;

Result<Dataset> import_wintax_run(const std::filesystem::path& path);
Result<Dataset> import_wintax_zip(std::string_view path_text, std::span<const std::uint8_t> archive);
Result<Dataset> read_wintax_laps(const RunSource& source, std::string_view path_text);

// The file's bytes; nullopt when it does not exist; an error when it cannot be read.
Result<std::optional<std::vector<std::uint8_t>>> read_run_file(const RunSource& source, std::string_view relative);

LapFields lap_block_fields(std::string_view block);
std::optional<double> lap_field_number(const LapFields& fields, std::string_view key);

}  // namespace vexo
