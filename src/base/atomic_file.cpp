#include "base/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace vexo {

std::string system_error_text(int errnum) {
  char buf[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  const char* s = strerror_r(errnum, buf, sizeof buf);
  return std::string(s);
#else
  if (strerror_r(errnum, buf, sizeof buf) != 0) return "error " + std::to_string(errnum);
  return std::string(buf);
#endif
}

namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::filesystem::path temp_name_beside(const std::filesystem::path& path) {
  std::random_device rd;
  const auto tag = std::to_string(rd()) + std::to_string(::getpid());
  auto name = path.filename();
  name += ".tmp" + tag;
  return path.parent_path() / ("." + name.string());
}

}  // namespace

Result<void> write_file_atomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const auto tmp = temp_name_beside(path);
  Fd out;
  out.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out.fd < 0) return Err(system_error_text(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::unlink(tmp.c_str());
      return Err(system_error_text(e));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(out.fd) != 0 || ::close(out.fd) != 0) {
    const int e = errno;
    out.fd = -1;
    ::unlink(tmp.c_str());
    return Err(system_error_text(e));
  }
  out.fd = -1;
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return Err(system_error_text(e));
  }
  return Ok();
}

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view text) {
  return write_file_atomic(
      path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path) {
  Fd in;
  in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) return Err(system_error_text(errno));
  std::vector<std::uint8_t> out;
  const off_t end = ::lseek(in.fd, 0, SEEK_END);
  ::lseek(in.fd, 0, SEEK_SET);
  // Read straight into the final buffer; keep going past the size seen at open in case the
  // file grew (or the size was unknown, as for pipes). One spare byte lets the read that
  // meets the end of an unchanged file find room, so the buffer is never grown and copied.
  std::size_t have = 0;
  out.resize(end > 0 ? static_cast<std::size_t>(end) + 1 : 0);
  for (;;) {
    if (have == out.size()) out.resize(out.size() + (1 << 16));
    const ssize_t n = ::read(in.fd, out.data() + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err(system_error_text(errno));
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.resize(have);
  return out;
}

}  // namespace vexo
