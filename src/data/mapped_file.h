#pragma once
// A whole file's bytes for a reader that goes through them once: a regular file is mapped
// read-only, so nothing is copied and no fresh memory is filled before the parse starts;
// pipes and devices, which have no size to map, are read into memory instead.
//
// A mapped file cut short by another program while it is read would end the process with a
// bus error. A guard catches that fault inside the mappings made here: the missing pages
// read as zeros from then on and cut_short() tells the reader, which then refuses the file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vexo {

class MappedFile {
 public:
  // The error text is the system's reason.
  static Result<MappedFile> open(const std::filesystem::path& path);

  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::string_view text() const { return {data_, size_}; }

  // Whether the file lost bytes that were read while it was mapped (they read as zeros).
  bool cut_short() const;

 private:
  void release();

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  int guard_ = -1;                  // the mapping's slot in the bus-error guard
  std::vector<std::uint8_t> read_;  // the bytes of a file that could not be mapped
};

}  // namespace vexo
