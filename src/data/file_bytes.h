#pragma once
// Whole files read for the readers of big logger files, into memory that is not zero-filled
// first (the file's bytes overwrite it anyway).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stop_token>

#include "base/result.h"

namespace vexo {

// A whole file read into memory that is not zero-filled first. (Not a mapping: a file cut
// short by another program while mapped would kill us with a bus error.)
class FileBytes {
 public:
  // The error text is the system's reason; a stop requested through `stop` ends the read
  // between pieces with `read_cancelled()`.
  static Result<FileBytes> read(const std::filesystem::path& path, std::stop_token stop = {});

  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

// An open file read a piece at a time at given offsets, for readers that keep only the
// pieces they are decoding beside their output instead of a copy of the whole file. Several
// threads may read at once. A file cut short meanwhile gives an error, never a crash.
class FileReader {
 public:
  // The error text is the system's reason.
  static Result<FileReader> open(const std::filesystem::path& path);
  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&& other) noexcept;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  // False for pipes and devices, which cannot be read at an offset.
  bool is_regular() const { return regular_; }
  // The size when the file was opened.
  std::uint64_t size() const { return size_; }
  // Fills `out` with the bytes at `offset`; the error is the system's reason, or says that
  // the file ended before them.
  Result<void> read_at(std::uint64_t offset, std::span<std::uint8_t> out) const;

 private:
  FileReader() = default;
  int fd_ = -1;
  bool regular_ = false;
  std::uint64_t size_ = 0;
};

}  // namespace vexo
