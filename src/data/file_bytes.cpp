#include "data/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/parallel_for.h"
#include "base/platform.h"
#include "base/read_cancelled.h"
#include "i18n/i18n.h"

namespace vexo {

Result<FileBytes> FileBytes::read(const std::filesystem::path& path, std::stop_token stop) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Err(system_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Err(system_error_text(errno));
  if (!S_ISREG(st.st_mode)) {
    // Pipes and devices have no size to read up to: the ordinary reader serves them.
    auto bytes = read_file_bytes(path);
    if (!bytes) return std::move(bytes).take_error();
    FileBytes f;
    f.size_ = bytes->size();
    f.data_.reset(new std::uint8_t[f.size_ ? f.size_ : 1]);
    std::copy(bytes->begin(), bytes->end(), f.data_.get());
    return f;
  }
  FileBytes f;
  const auto size = static_cast<std::size_t>(st.st_size);
  f.data_.reset(new std::uint8_t[size ? size : 1]);  // default-initialised: no zero fill
  // Copying a file of hundreds of megabytes out of the cache is bound by the first touch of
  // each page and by one core's copy: large pages and one piece per core remove both.
  platform::prefer_large_pages_for_new(f.data_.get(), size);
  constexpr std::size_t kPiece = std::size_t{8} << 20;
  const std::size_t pieces = (size + kPiece - 1) / kPiece;
  std::vector<std::size_t> got(pieces, 0);
  std::vector<int> failed(pieces, 0);
  const auto read_piece = [&](std::size_t i) {
    const std::size_t at = i * kPiece;
    const std::size_t len = std::min(kPiece, size - at);
    while (got[i] < len) {
      if (stop.stop_requested()) return;
      const ssize_t n =
          ::pread(fd, f.data_.get() + at + got[i], len - got[i], static_cast<off_t>(at + got[i]));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed[i] = errno;
      if (n <= 0) return;  // an error, or the file shrank while we read it
      got[i] += static_cast<std::size_t>(n);
    }
  };
  if (auto done = parallel_for(pieces, read_piece); !done) return Err(done.error());
  if (stop.stop_requested()) return read_cancelled();
  std::size_t done = 0;
  for (std::size_t i = 0; i < pieces; ++i) {
    if (failed[i] != 0) return Err(system_error_text(failed[i]));
    done += got[i];
    // A file that shrank keeps what it held up to its first short piece.
    if (got[i] < std::min(kPiece, size - i * kPiece)) break;
  }
  f.size_ = done;
  return f;
}

Result<FileReader> FileReader::open(const std::filesystem::path& path) {
  FileReader f;
  f.fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (f.fd_ < 0) return Err(system_error_text(errno));
  struct stat st {};
  if (::fstat(f.fd_, &st) != 0) return Err(system_error_text(errno));
  f.regular_ = S_ISREG(st.st_mode);
  f.size_ = f.regular_ ? static_cast<std::uint64_t>(st.st_size) : 0;
  return f;
}

FileReader::FileReader(FileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), regular_(other.regular_), size_(other.size_) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    regular_ = other.regular_;
    size_ = other.size_;
  }
  return *this;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> FileReader::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n =
        ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err(system_error_text(errno));
    }
    if (n == 0) {
      return Err(translate("le fichier a raccourci pendant la lecture",
                           "the file became shorter while it was read"));
    }
    done += static_cast<std::size_t>(n);
  }
  return Ok();
}

}  // namespace vexo
