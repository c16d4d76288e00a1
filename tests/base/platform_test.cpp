// The paging advice: whatever the array, its contents stay as they were. The per-user
// folders: from the environment, else from the password database, never the working folder.

#include "base/platform.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/scoped_env_var.h"

namespace vexo {
namespace {

#if defined(__linux__)
// Linux refuses a thread name of 16 bytes or more: a long one is cut rather than lost.
TEST(NameThisThread, KeepsWhatTheSystemTakes) {
  struct Case {
    const char* given;
    const char* kept;
  };
  for (const Case c :
       {Case{"audio-pcm", "audio-pcm"}, Case{"vexoviewer-video-open", "vexoviewer-vide"}}) {
    std::string read(32, '\0');
    std::thread([&] {
      platform::name_this_thread(c.given);
      pthread_getname_np(pthread_self(), read.data(), read.size());
    }).join();
    EXPECT_STREQ(read.c_str(), c.kept);
  }
}
#endif

TEST(PreferLargePages, LeavesEveryArrayAsItWas) {
  platform::prefer_large_pages(nullptr, 0);
  platform::prefer_large_pages(nullptr, std::size_t{64} << 20);
  for (const std::size_t n :
       {std::size_t{0}, std::size_t{3}, std::size_t{1} << 18, (std::size_t{3} << 20) + 5}) {
    std::vector<double> v(n);
    std::iota(v.begin(), v.end(), 0.5);
    const std::vector<double> before = v;
    // Unaligned starts and odd lengths too: only whole large pages inside may be advised.
    platform::prefer_large_pages(v.data(), v.size() * sizeof(double));
    if (n > 1) platform::prefer_large_pages(v.data() + 1, (v.size() - 1) * sizeof(double) - 3);
    EXPECT_EQ(v, before) << n;
  }
}

using testing::ScopedEnvVar;

// The current user's home folder as /etc/passwd gives it; none when the user is not listed
// there (accounts from a directory service).
std::optional<std::string> platform_passwd_file_home() {
  std::ifstream in("/etc/passwd");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream parts(line);
    std::string field;
    while (std::getline(parts, field, ':')) fields.push_back(field);
    if (fields.size() >= 6 && fields[2] == std::to_string(getuid())) return fields[5];
  }
  return std::nullopt;
}

TEST(UserFolders, WithoutTheEnvironmentTheyComeFromThePasswordDatabase) {
  const auto listed = platform_passwd_file_home();
  if (!listed) GTEST_SKIP() << "the current user is not in /etc/passwd";
  ScopedEnvVar profile("USERPROFILE", nullptr);
  ScopedEnvVar home("HOME", nullptr);
  ScopedEnvVar config("XDG_CONFIG_HOME", nullptr);
  ScopedEnvVar cache("XDG_CACHE_HOME", nullptr);
  ScopedEnvVar local("LOCALAPPDATA", nullptr);
  EXPECT_EQ(platform::password_home_dir(), std::filesystem::path(*listed));
  EXPECT_EQ(platform::user_profile_dir(), std::filesystem::path(*listed));
  EXPECT_EQ(platform::user_config_dir(), std::filesystem::path(*listed) / ".config");
  EXPECT_EQ(platform::local_app_data_dir(), std::filesystem::path(*listed) / ".cache");
}

TEST(UserFolders, TheEnvironmentComesFirst) {
  ScopedEnvVar profile("USERPROFILE", nullptr);
  ScopedEnvVar home("HOME", "/home/env-user");
  ScopedEnvVar config("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(platform::user_profile_dir(), std::filesystem::path("/home/env-user"));
  EXPECT_EQ(platform::user_config_dir(), std::filesystem::path("/home/env-user/.config"));
  {
    ScopedEnvVar set_profile("USERPROFILE", "/profiles/env-user");
    ScopedEnvVar set_config("XDG_CONFIG_HOME", "/cfg/env-user");
    EXPECT_EQ(platform::user_profile_dir(), std::filesystem::path("/profiles/env-user"));
    EXPECT_EQ(platform::user_config_dir(), std::filesystem::path("/cfg/env-user"));
  }
  // An empty or relative value would name the working folder: the password database's home
  // is used instead.
  const auto passwd_home = platform::password_home_dir();
  ASSERT_TRUE(passwd_home);
  for (const char* value : {"", "relative/home"}) {
    ScopedEnvVar set_profile("USERPROFILE", value);
    ScopedEnvVar set_home("HOME", value);
    ScopedEnvVar set_config("XDG_CONFIG_HOME", value);
    EXPECT_EQ(platform::user_profile_dir(), passwd_home) << value;
    EXPECT_EQ(platform::user_config_dir(), *passwd_home / ".config") << value;
  }
}

}  // namespace
}  // namespace vexo
