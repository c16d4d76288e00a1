#include "data/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <utility>

#include "base/atomic_file.h"

namespace vexo {

Result<FileBytes> FileBytes::read(const std::filesystem::path& path) {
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
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, f.data_.get() + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err(system_error_text(errno));
    }
    if (n == 0) break;  // the file shrank while we read it: keep what it held
    done += static_cast<std::size_t>(n);
  }
  f.size_ = done;
  return f;
}

}  // namespace vexo
