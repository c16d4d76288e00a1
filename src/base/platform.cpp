#include "base/platform.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <pthread.h>
#include <pwd.h>
#include <unistd.h>
#endif

#if defined(__linux__)
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25  // Linux 6.1; older C libraries lack the name
#endif
#endif

namespace vexo::platform {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::optional<std::filesystem::path> password_home_dir() {
#if defined(_WIN32)
  return std::nullopt;
#else
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 4096);
  passwd entry{};
  passwd* found = nullptr;
  for (;;) {
    const int rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
      return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
  }
#endif
}

namespace {

// An empty or relative value would name the working folder or a folder below it.
std::optional<std::filesystem::path> absolute_env_dir(const char* name) {
  auto v = env(name);
  if (!v || !std::filesystem::path(*v).is_absolute()) return std::nullopt;
  return std::filesystem::path(*v);
}

std::optional<std::filesystem::path> home_for_dot_folders() {
  if (auto home = absolute_env_dir("HOME")) return home;
  return password_home_dir();
}

}  // namespace

std::optional<std::filesystem::path> user_profile_dir() {
  if (auto profile = absolute_env_dir("USERPROFILE")) return profile;
  // A program started without an environment (a service, `env -i`) would otherwise drop
  // the user's files into whatever folder it was started in.
  return home_for_dot_folders();
}

std::optional<std::filesystem::path> user_config_dir() {
  if (auto config = absolute_env_dir("XDG_CONFIG_HOME")) return config;
  if (auto home = home_for_dot_folders()) return *home / ".config";
  return std::nullopt;
}

void set_env(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

std::optional<std::filesystem::path> executable_dir() {
#if defined(__linux__)
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return exe.parent_path();
#endif
  return std::nullopt;
}

std::optional<std::filesystem::path> local_app_data_dir() {
  if (auto v = env("LOCALAPPDATA"); v && !v->empty()) return std::filesystem::path(*v);
  if (auto v = env("XDG_CACHE_HOME"); v && !v->empty()) return std::filesystem::path(*v);
  if (auto home = home_for_dot_folders()) return *home / ".cache";
  return std::nullopt;
}

std::size_t core_count() {
#if defined(__linux__)
  // Honour the affinity mask (containers and taskset), not only the installed cores.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<std::size_t>(n);
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

std::optional<std::size_t> physical_memory_bytes() {
#if defined(__linux__)
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return std::nullopt;
  const auto p = static_cast<unsigned long long>(pages);
  const auto size = static_cast<unsigned long long>(page_size);
  const unsigned long long most = std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(p > most / size ? most : p * size);
#else
  return std::nullopt;
#endif
}

namespace {

// Asks for large pages over the whole large pages inside [data, data + bytes), and merges the
// pages in use when `merge`.
void advise_large_pages(const void* data, std::size_t bytes, bool merge) {
#if defined(__linux__)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (first + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (first + bytes) & ~(kLargePage - 1);
  if (data == nullptr || end <= begin) return;
  void* at = reinterpret_cast<void*>(begin);
  const std::size_t length = end - begin;
  // Pages not yet touched then come large; those in use are merged now (refused on older
  // kernels, and by a system that disabled large pages: either way nothing changes).
  if (madvise(at, length, MADV_HUGEPAGE) == 0 && merge) madvise(at, length, MADV_COLLAPSE);
#else
  (void)data;
  (void)bytes;
  (void)merge;
#endif
}

}  // namespace

void prefer_large_pages(const void* data, std::size_t bytes) {
  advise_large_pages(data, bytes, true);
}

void prefer_large_pages_for_new(const void* data, std::size_t bytes) {
  advise_large_pages(data, bytes, false);
}

void populate_for_write(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (first + page - 1) & ~(page - 1);
  const std::uintptr_t end = (first + bytes) & ~(page - 1);
  if (data == nullptr || end <= begin) return;
  (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

std::string path_display(const std::filesystem::path& path) {
  const auto u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

void name_this_thread(const char* name) {
#if defined(__linux__)
  // Linux refuses a name of 16 bytes or more outright: keep what fits.
  char kept[16] = {};
  for (std::size_t i = 0; i + 1 < sizeof kept && name[i] != '\0'; ++i) kept[i] = name[i];
  pthread_setname_np(pthread_self(), kept);
#else
  static_cast<void>(name);
#endif
}

}  // namespace vexo::platform
