#pragma once
// MATLAB level-5 MAT files as Pi Toolbox exports them, alone or as the first .mat entry of
// a ZIP: each real numeric matrix of two columns (or two rows) is one channel, times in its
// first column and values in its second. Everything else in the file is skipped.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/dataset.h"

namespace vexo {

struct MatVariable {
  std::string name;
  std::vector<double> times;
  std::vector<double> values;
};

// Compressed elements that would inflate beyond this are skipped like broken ones.
inline constexpr std::uint64_t kMatMaxInflated = std::uint64_t{1} << 30;

Result<Dataset> read_mat_file(const std::filesystem::path& path);
Result<Dataset> read_mat_from_zip(const std::filesystem::path& path);
// The .mat path over bytes already in memory; `path_text` becomes the source.
Result<Dataset> read_mat_bytes(std::string_view path_text, std::span<const std::uint8_t> bytes);
// The ZIP path over archive bytes already in memory.
Result<Dataset> read_mat_zip_bytes(std::string_view path_text, std::span<const std::uint8_t> archive);

Result<std::vector<MatVariable>> parse_mat_v5(std::span<const std::uint8_t> bytes);
std::optional<MatVariable> parse_mat_matrix(std::span<const std::uint8_t> body);
std::optional<std::vector<double>> decode_mat_numbers(std::uint32_t type, std::span<const std::uint8_t> bytes);
std::vector<std::int32_t> decode_mat_dims(std::span<const std::uint8_t> bytes);
Result<Dataset> mat_variables_to_dataset(std::string_view path_text, std::vector<MatVariable> variables);

}  // namespace vexo
