/*
 * Wraps a C stdio stream so that failures come back as values holding the system's error text. The
 * calls share one file position: length leaves it at the end, so a seek must come before the next
 * read.
 */
#include "kelo-mp4/reader.h"

#include <cerrno>
#include <system_error>

namespace kelo::mp4 {

namespace {
IoError last_error() {
  // A failed stdio call may leave errno at 0, and EIO then keeps the text from reading as success.
  const int e = errno;
  return IoError{std::error_code(e != 0 ? e : EIO, std::generic_category()).message()};
}
}  // namespace

std::variant<FileReader, IoError> FileReader::open(const std::filesystem::path& path,
                                                   std::size_t buffer_size) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return last_error();
  FileReader r;
  r.file_.reset(f);
  r.buffer_ = std::make_unique<char[]>(buffer_size);
  std::setvbuf(f, r.buffer_.get(), _IOFBF, buffer_size);
  return r;
}

std::variant<std::uint64_t, IoError> FileReader::length() {
  errno = 0;
  if (fseeko(file_.get(), 0, SEEK_END) != 0) return last_error();
  const off_t end = ftello(file_.get());
  if (end < 0) return last_error();
  return static_cast<std::uint64_t>(end);
}

std::optional<IoError> FileReader::seek(std::uint64_t pos) {
  // A larger value would turn negative in a signed 64-bit offset.
  if (pos > static_cast<std::uint64_t>(INT64_MAX))
    return IoError{"invalid seek to a negative or overflowing position"};
  errno = 0;
  if (fseeko(file_.get(), static_cast<off_t>(pos), SEEK_SET) != 0) return last_error();
  return std::nullopt;
}

std::variant<std::size_t, IoError> FileReader::read_some(std::span<std::uint8_t> out) {
  errno = 0;
  const std::size_t n = std::fread(out.data(), 1, out.size(), file_.get());
  // A short count alone means the end of the file, which is no error here.
  if (n < out.size() && std::ferror(file_.get())) {
    std::clearerr(file_.get());
    return last_error();
  }
  // Drops the end-of-file mark, so that a later read tries the file again.
  std::clearerr(file_.get());
  return n;
}

std::optional<IoError> FileReader::read_exact(std::span<std::uint8_t> out) {
  auto got = read_some(out);
  if (auto* e = std::get_if<IoError>(&got)) return *e;
  if (std::get<std::size_t>(got) != out.size()) return IoError{kUnexpectedEof};
  return std::nullopt;
}

}  // namespace kelo::mp4
