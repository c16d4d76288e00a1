#include "data/mapped_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <utility>

#include "base/atomic_file.h"

namespace vexo {

namespace {

// The mappings the bus-error guard covers. The handler only reads atomics and calls mmap.
struct GuardSlot {
  std::atomic<std::uintptr_t> begin{0};  // 0: free
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut_short{false};
};
std::array<GuardSlot, 64> guard_slots;
struct sigaction previous_bus_action {};

void on_bus_error(int sig, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  for (GuardSlot& slot : guard_slots) {
    const std::uintptr_t begin = slot.begin.load();
    const std::uintptr_t end = slot.end.load();
    if (begin <= 1 || at < begin || at >= end) continue;  // 1: being claimed or released
    // Zero pages over the rest of the mapping: the faulting read, and every later one, sees
    // zeros instead of killing the process.
    const std::uintptr_t from = at & ~(page - 1);
    const std::uintptr_t to = (end + page - 1) & ~(page - 1);
    if (::mmap(reinterpret_cast<void*>(from), to - from, PROT_READ,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      slot.cut_short.store(true);
      return;
    }
  }
  // Not ours, or not mendable: whoever handled it before, else the default (the process ends).
  if (previous_bus_action.sa_flags & SA_SIGINFO) {
    if (previous_bus_action.sa_sigaction)
      return previous_bus_action.sa_sigaction(sig, info, context);
  } else if (previous_bus_action.sa_handler != SIG_DFL &&
             previous_bus_action.sa_handler != SIG_IGN) {
    return previous_bus_action.sa_handler(sig);
  }
  ::signal(SIGBUS, SIG_DFL);
}

bool install_guard() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &previous_bus_action) == 0;
  }();
  return installed;
}

// A free slot now covering [data, data + size); -1 when the guard cannot cover it.
int guard(const char* data, std::size_t size) {
  if (!install_guard()) return -1;
  for (std::size_t i = 0; i < guard_slots.size(); ++i) {
    GuardSlot& slot = guard_slots[i];
    std::uintptr_t free = 0;
    // Claim with a placeholder, set the end, then open the range to the handler.
    if (!slot.begin.compare_exchange_strong(free, 1)) continue;
    slot.cut_short.store(false);
    slot.end.store(reinterpret_cast<std::uintptr_t>(data) + size);
    slot.begin.store(reinterpret_cast<std::uintptr_t>(data));
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

Result<MappedFile> MappedFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Err(system_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Err(system_error_text(errno));
  // A folder's reported size can be anything (ext4 gives the largest offset): never read one.
  if (S_ISDIR(st.st_mode)) return Err(system_error_text(EISDIR));
  MappedFile f;
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    // Not populated here: the parsers touch the pages from several threads at once, which
    // maps them sooner than one thread would in this call.
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at != MAP_FAILED) {
      f.guard_ = guard(static_cast<const char*>(at), size);
      if (f.guard_ >= 0) {
        ::madvise(at, size, MADV_WILLNEED);
        f.data_ = static_cast<const char*>(at);
        f.size_ = size;
        return f;
      }
      ::munmap(at, size);  // unguarded, a mapping could end the process: read it instead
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
  guard_ = std::exchange(other.guard_, -1);
  size_ = std::exchange(other.size_, 0);
  read_ = std::move(other.read_);
  other.read_.clear();
  // A moved vector keeps its buffer, so read bytes stay where data_ points.
  data_ = guard_ >= 0 ? other.data_ : reinterpret_cast<const char*>(read_.data());
  other.data_ = nullptr;
  return *this;
}

MappedFile::~MappedFile() {
  release();
}

bool MappedFile::cut_short() const {
  return guard_ >= 0 && guard_slots[static_cast<std::size_t>(guard_)].cut_short.load();
}

void MappedFile::release() {
  if (guard_ >= 0) {
    GuardSlot& slot = guard_slots[static_cast<std::size_t>(guard_)];
    slot.begin.store(1);  // closed to the handler before the pages go
    ::munmap(const_cast<char*>(data_), size_);
    slot.end.store(0);
    slot.begin.store(0);
  }
  guard_ = -1;
  data_ = nullptr;
  size_ = 0;
  read_.clear();
}

}  // namespace vexo
