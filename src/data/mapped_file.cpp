#include "data/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/atomic_file.h"

namespace vexo {

Result<MappedFile> MappedFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Err(system_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Err(system_error_text(errno));
  MappedFile f;
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    // The file's pages are most often in the page cache already (it was just written or
    // copied): populating maps them in one call instead of one fault per few pages.
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at != MAP_FAILED) {
      ::madvise(at, size, MADV_WILLNEED);
      f.data_ = static_cast<const char*>(at);
      f.size_ = size;
      f.mapped_ = true;
      return f;
    }
  }
  // Pipes, devices, empty files (some report a size of zero and still hold bytes) and
  // systems that refuse the mapping.
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::move(bytes).take_error();
  f.read_ = std::move(*bytes);
  f.data_ = reinterpret_cast<const char*>(f.read_.data());
  f.size_ = f.read_.size();
  return f;
}

MappedFile::MappedFile(MappedFile&& other) noexcept {
  *this = std::move(other);
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this == &other) return *this;
  release();
  mapped_ = std::exchange(other.mapped_, false);
  size_ = std::exchange(other.size_, 0);
  read_ = std::move(other.read_);
  other.read_.clear();
  // A moved vector keeps its buffer, so the read bytes stay where data_ points.
  data_ =
      mapped_ ? std::exchange(other.data_, nullptr) : reinterpret_cast<const char*>(read_.data());
  other.data_ = nullptr;
  return *this;
}

MappedFile::~MappedFile() {
  release();
}

void MappedFile::release() {
  if (mapped_) ::munmap(const_cast<char*>(data_), size_);
  mapped_ = false;
  data_ = nullptr;
  size_ = 0;
  read_.clear();
}

}  // namespace vexo
