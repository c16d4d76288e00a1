#pragma once
// A whole file's bytes for a reader that goes through them once: a regular file is mapped
// read-only, so nothing is copied and no fresh memory is filled before the parse starts;
// pipes and devices, which have no size to map, are read into memory instead.
//
// A mapped file cut short by another program while it is read would end the process with a
// bus error; the reads of this program take seconds at most, so the mapping is worth it.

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

 private:
  void release();

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  std::vector<std::uint8_t> read_;  // the bytes of a file that could not be mapped
};

}  // namespace vexo
