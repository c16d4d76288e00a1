#pragma once
// A seekable buffered reader over a file opened for reading. Every seek drops the buffer, so
// a probe that jumps from box header to box header reads only those headers.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace kelo::mp4 {

// The system's error text of a failed open, seek or read.
struct IoError {
  std::string text;
};

class FileReader {
 public:
  static std::variant<FileReader, IoError> open(const std::filesystem::path& path,
                                                std::size_t buffer_size = 8192);

  // Length of the file (seeks to its end, as the probe's first step).
  std::variant<std::uint64_t, IoError> length();
  std::optional<IoError> seek(std::uint64_t pos);
  // Reads up to `out.size()` bytes; fewer only at the end of the file.
  std::variant<std::size_t, IoError> read_some(std::span<std::uint8_t> out);
  // Reads exactly `out.size()` bytes; an early end of file is an error.
  std::optional<IoError> read_exact(std::span<std::uint8_t> out);

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::unique_ptr<char[]> buffer_;
};

// The text of the end-of-file error of a read-exactly.
inline constexpr const char* kUnexpectedEof = "failed to fill whole buffer";

}  // namespace kelo::mp4
