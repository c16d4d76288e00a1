#pragma once
// Whole files read for the readers of big logger files, into memory that is not zero-filled
// first (the file's bytes overwrite it anyway).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "base/result.h"

namespace vexo {

// A whole file read into memory that is not zero-filled first. (Not a mapping: a file cut
// short by another program while mapped would kill us with a bus error.)
class FileBytes {
 public:
  // The error text is the system's reason.
  static Result<FileBytes> read(const std::filesystem::path& path);

  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

}  // namespace vexo
