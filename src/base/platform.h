#pragma once
// The few operating-system services the program needs, in one place so that the rest of
// the code stays portable: environment variables, per-user folders, the core count and the
// paging of large arrays.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vexo::platform {

// The value of an environment variable; absent when unset. An empty value counts as set.
std::optional<std::string> env(const char* name);

// Sets an environment variable for this process and the processes it starts.
void set_env(const char* name, const std::string& value);

// The folder of the running executable; absent when the system cannot tell.
std::optional<std::filesystem::path> executable_dir();

// The per-user profile folder: `USERPROFILE`, else `HOME`, else the home folder the
// password database gives the current user; an empty or relative value counts as unset.
// Never the working folder: without any of them it is absent, and nothing of the user's is
// read or written.
std::optional<std::filesystem::path> user_profile_dir();

// The current user's home folder in the password database; absent when it has none.
std::optional<std::filesystem::path> password_home_dir();

// The per-user configuration folder: `XDG_CONFIG_HOME`, else `.config` in `HOME` or the
// password database's home folder (relative values count as unset).
std::optional<std::filesystem::path> user_config_dir();

// The per-user local application-data folder: `LOCALAPPDATA` where it exists (Windows);
// on other systems the XDG cache folder (`XDG_CACHE_HOME`, else `.cache` in `HOME` or the
// password database's home folder).
std::optional<std::filesystem::path> local_app_data_dir();

// Processor cores available to this process; 1 when the system cannot tell.
std::size_t core_count();

// The machine's physical memory in bytes; absent when the system cannot tell.
std::optional<std::size_t> physical_memory_bytes();

// Asks the system to back a large array read at random places (a session's samples, the
// pyramids over them) with large pages, merging the pages already in use: with small pages a
// frame that reads a few scattered cache lines per column of a long recording pays a
// page-table walk for nearly each of them. Only advice: a system without large pages, or an
// array smaller than one, is left as it is. Before the array is first written the cost is
// nothing; after, it is about one copy of the array.
void prefer_large_pages(const void* data, std::size_t bytes);

// The same advice for an array not yet written, without merging pages: nothing is in use to
// merge, and asking costs more than the advice saves on an array filled once.
void prefer_large_pages_for_new(const void* data, std::size_t bytes);

// Has the system make the memory of [data, data + bytes) ready to be written, now: for a large
// buffer about to be filled on one thread, several threads can each take a part of what its
// first writes would cost (page faults and the clearing of fresh pages). Only a request: a
// system that cannot do it leaves the pages to be made when first written.
void populate_for_write(const void* data, std::size_t bytes);

// A path given by the user shown as text (UTF-8 on every system).
std::string path_display(const std::filesystem::path& path);

// Names the calling thread for debuggers and profilers; the system may keep only its first
// 15 characters.
void name_this_thread(const char* name);

}  // namespace vexo::platform
