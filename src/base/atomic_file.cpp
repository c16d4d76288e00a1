#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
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

std::atomic<bool> fail_next_write{false};

}  // namespace

void fail_next_atomic_write_for_tests() {
  fail_next_write.store(true);
}

Result<void> write_file_atomic(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes, FileAccess access) {
  // An empty path would put the temporary in the working folder and then fail the rename.
  if (path.empty() || !path.has_filename()) return Err(system_error_text(ENOENT));
  const auto tmp = temp_name_beside(path);
  Fd out;
  const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0644;
  out.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out.fd < 0) return Err(system_error_text(errno));
  // The creation mode passes through the umask, which can only take rights away; the
  // explicit change makes sure of the owner-only mode whatever the umask.
  if (access == FileAccess::OwnerOnly && ::fchmod(out.fd, 0600) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return Err(system_error_text(e));
  }
  const bool fail_halfway = fail_next_write.exchange(false);
  const std::size_t end = fail_halfway ? bytes.size() / 2 : bytes.size();
  std::size_t done = 0;
  while (done < end) {
    const ssize_t n = ::write(out.fd, bytes.data() + done, end - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::unlink(tmp.c_str());
      return Err(system_error_text(e));
    }
    done += static_cast<std::size_t>(n);
  }
  if (fail_halfway) {
    ::unlink(tmp.c_str());
    return Err(system_error_text(ENOSPC));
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

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view text,
                               FileAccess access) {
  return write_file_atomic(path,
                           std::span<const std::uint8_t>(
                               reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                           access);
}

Result<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path) {
  return read_file_bytes_at_most(path, std::numeric_limits<std::size_t>::max());
}

Result<std::vector<std::uint8_t>> read_file_bytes_at_most(const std::filesystem::path& path,
                                                          std::size_t max_bytes) {
  Fd in;
  in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) return Err(system_error_text(errno));
  std::vector<std::uint8_t> out;
  // The size of a regular file only: a folder opens too, and its seek end is no size (asking
  // for it once made a buffer of exabytes).
  struct stat info {};
  if (::fstat(in.fd, &info) != 0) return Err(system_error_text(errno));
  if (S_ISDIR(info.st_mode)) return Err(system_error_text(EISDIR));
  const off_t end = S_ISREG(info.st_mode) ? info.st_size : 0;
  if (end > 0 && static_cast<std::uint64_t>(end) > max_bytes) return Err(system_error_text(EFBIG));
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
    // A file that grows while it is read (or whose size was unknown) is held to the limit too.
    if (have > max_bytes) return Err(system_error_text(EFBIG));
  }
  out.resize(have);
  return out;
}

}  // namespace vexo
