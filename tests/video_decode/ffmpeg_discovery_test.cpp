// The ffmpeg search: its candidates and their order from given inputs, which files it takes
// on a real folder tree, the once-per-run cache, and the engine chosen in the environment.

#include "video_decode/ffmpeg_discovery.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/scoped_env_var.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using kelo::video::VideoEngine;

// The inputs are filled by position: two explicit ffmpeg paths, the executable's folder, then the
// PATH text. The expected lists show that this is also their order of precedence.
struct CandidateCase {
  const char* name;
  FfmpegSearchInputs inputs;
  std::vector<fs::path> expected;
};

TEST(FfmpegCandidates, OrderAndSkippedEntries) {
  // The PATH text ":bin:/a::./b:/c/:." splits into an empty entry, bin, /a, another empty one,
  // ./b, /c/ and a dot; only /a and /c/ are absolute, so only they give candidates. Each list ends
  // with /usr/bin/ffmpeg, even when nothing is set.
  const CandidateCase cases[] = {
      {"nothing set", {}, {"/usr/bin/ffmpeg"}},
      {"every source",
       {"/v/ffmpeg", "/k/ffmpeg", fs::path("/opt/vexo"), "/usr/local/bin:/opt/bin"},
       {"/v/ffmpeg", "/k/ffmpeg", "/opt/vexo/ffmpeg/ffmpeg", "/opt/vexo/ffmpeg/bin/ffmpeg",
        "/usr/local/bin/ffmpeg", "/opt/bin/ffmpeg", "/usr/bin/ffmpeg"}},
      {"empty variables count as unset", {"", "", std::nullopt, ""}, {"/usr/bin/ffmpeg"}},
      // An empty entry and a relative one both name the working folder, or a folder under it.
      {"empty and relative PATH entries",
       {std::nullopt, std::nullopt, std::nullopt, ":bin:/a::./b:/c/:."},
       {"/a/ffmpeg", "/c/ffmpeg", "/usr/bin/ffmpeg"}},
      {"a relative variable is taken as given",
       {"tools/ffmpeg", std::nullopt, std::nullopt, std::nullopt},
       {"tools/ffmpeg", "/usr/bin/ffmpeg"}},
      {"the executable folder alone",
       {std::nullopt, std::nullopt, fs::path("/x"), std::nullopt},
       {"/x/ffmpeg/ffmpeg", "/x/ffmpeg/bin/ffmpeg", "/usr/bin/ffmpeg"}},
  };
  for (const CandidateCase& c : cases) {
    // Paths such as /v/ffmpeg are listed without having to exist; whether a candidate is usable is
    // decided in find_ffmpeg_in.
    EXPECT_EQ(ffmpeg_candidates(c.inputs), c.expected) << c.name;
  }
}

// A tree of candidate files: what exists decides which one is found.
class FfmpegSearchTree : public ::testing::Test {
 protected:
  fs::path file(const fs::path& rel, fs::perms perms = fs::perms::owner_all) {
    const fs::path p = dir_ / rel;
    fs::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement. The permissions are then set
    // outright, so the process's umask has no say in whether the file is executable.
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, perms);
    return p;
  }
  fs::path folder(const fs::path& rel) {
    fs::create_directories(dir_ / rel);
    return dir_ / rel;
  }
  // vexo and kelo name the files themselves, while app, path1 and path2 are folders to search.
  FfmpegSearchInputs inputs() const {
    return {(dir_ / "vexo").string(), (dir_ / "kelo").string(), dir_ / "app",
            (dir_ / "path1").string() + ":" + (dir_ / "path2").string()};
  }
  TempDir dir_{"ffmpeg_search"};
};

TEST_F(FfmpegSearchTree, FirstExecutableFileWins) {
  // Each file added, from the last candidate to the first, takes over from those before it.
  const char* const later_to_earlier[] = {
      "path2/ffmpeg", "path1/ffmpeg", "app/ffmpeg/bin/ffmpeg", "app/ffmpeg/ffmpeg", "kelo", "vexo"};
  for (const char* rel : later_to_earlier) {
    // Files from earlier turns stay in place. On the fourth turn path2, path1 and app/ffmpeg/bin
    // still hold theirs, and app/ffmpeg/ffmpeg must win over all three.
    file(rel);
    EXPECT_EQ(find_ffmpeg_in(inputs()), dir_ / rel);
  }
}

// The five places searched before path2 hold either something to refuse or no file of the right
// name, so the link in path2 is reached only if all five are passed over.
TEST_F(FfmpegSearchTree, FoldersMissingAndNonExecutableFilesAreSkipped) {
  folder("vexo");                                                         // a folder
  file("kelo", fs::perms::owner_read);                                    // not executable
  // The call to folder() creates app/ffmpeg first, since a link needs an existing parent.
  fs::create_symlink(dir_ / "nowhere", folder("app/ffmpeg") / "ffmpeg");  // dangling
  folder("app/ffmpeg/bin/ffmpeg");
  file("path1/ffmpeg.exe");  // another name
  const fs::path target = file("real/ffmpeg-6.0");
  fs::create_directories(dir_ / "path2");
  fs::create_symlink(target, dir_ / "path2/ffmpeg");  // a link to an executable file
  // The link's own path is expected, not that of its target real/ffmpeg-6.0.
  EXPECT_EQ(find_ffmpeg_in(inputs()), dir_ / "path2/ffmpeg");
}

TEST_F(FfmpegSearchTree, NothingAcceptedFallsBackToTheSystemCopy) {
  folder("vexo");
  const std::optional<fs::path> found = find_ffmpeg_in(inputs());
  // Whether the system copy exists depends on the machine, so both outcomes are accepted, each
  // under its own condition.
  if (is_executable_file("/usr/bin/ffmpeg")) {
    EXPECT_EQ(found, fs::path("/usr/bin/ffmpeg"));
  } else {
    EXPECT_FALSE(found);
  }
}

TEST(IsExecutableFile, Kinds) {
  TempDir dir("executable_file");
  std::ofstream(dir / "plain") << "x";
  fs::permissions(dir / "plain", fs::perms::owner_read | fs::perms::owner_write);
  std::ofstream(dir / "tool") << "x";
  fs::permissions(dir / "tool", fs::perms::owner_all);
  EXPECT_TRUE(is_executable_file(dir / "tool"));
  EXPECT_FALSE(is_executable_file(dir / "plain"));
  // A folder that can be entered has execute permission too, so the permission bits alone cannot
  // decide.
  EXPECT_FALSE(is_executable_file(dir.path()));
  EXPECT_FALSE(is_executable_file(dir / "missing"));
  EXPECT_FALSE(is_executable_file(""));
}

TEST(FindFfmpeg, SearchesOncePerRun) {
  const std::optional<fs::path> first = find_ffmpeg();
  TempDir dir("ffmpeg_later");
  std::ofstream(dir / "ffmpeg") << "#!/bin/sh\n";
  fs::permissions(dir / "ffmpeg", fs::perms::owner_all);
  // A new search would put this valid executable first, so an unchanged answer shows that the
  // first result was kept, even if it was no value.
  testing::ScopedEnvVar later("VEXO_FFMPEG", (dir / "ffmpeg").c_str());
  EXPECT_EQ(find_ffmpeg(), first);
}

// Letter case is ignored but the rest must match: "FfMpEg" selects ffmpeg, while an added space, a
// suffix or a missing letter gives GStreamer, as does an unset variable.
TEST(VideoEngineFromText, OnlyTheExactWordSelectsFfmpeg) {
  const struct {
    std::optional<std::string> value;
    VideoEngine expected;
  } cases[] = {
      {std::nullopt, VideoEngine::GStreamer},
      {"ffmpeg", VideoEngine::Ffmpeg},
      {"FFMPEG", VideoEngine::Ffmpeg},
      {"FfMpEg", VideoEngine::Ffmpeg},
      {" ffmpeg", VideoEngine::GStreamer},
      {"ffmpeg ", VideoEngine::GStreamer},
      {"ffmpeg.exe", VideoEngine::GStreamer},
      {"", VideoEngine::GStreamer},
      {"gstreamer", VideoEngine::GStreamer},
      {"ffmpe", VideoEngine::GStreamer},
      {"\xc6\x92"
       "fmpeg",
       VideoEngine::GStreamer},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(video_engine_from_text(c.value), c.expected) << c.value.value_or("(unset)");
  }
}

TEST(VideoEngineFromEnv, ReadOncePerRun) {
  const VideoEngine first = video_engine_from_env();
  // Set to the opposite of the first answer, so that a second reading of the environment would
  // show.
  testing::ScopedEnvVar flip("VEXO_VIDEO", first == VideoEngine::Ffmpeg ? "gstreamer" : "ffmpeg");
  EXPECT_EQ(video_engine_from_env(), first);
}

TEST(VideoEngineFromEnv, TakesTheEngineSetSinceAndKeepsIt) {
  const VideoEngine first = video_engine_from_env();
  // Both engines are tried because one of them is already in force and would pass even if setting
  // it did nothing.
  for (const VideoEngine chosen : {VideoEngine::Ffmpeg, VideoEngine::GStreamer}) {
    set_video_engine(chosen);
    // The environment read at the first use never comes back over a choice.
    testing::ScopedEnvVar flip("VEXO_VIDEO",
                               chosen == VideoEngine::Ffmpeg ? "gstreamer" : "ffmpeg");
    EXPECT_EQ(video_engine_from_env(), chosen);
  }
  // The choice lasts for the whole process, so the engine found at the start is put back for later
  // tests.
  set_video_engine(first);
}

}  // namespace
}  // namespace vexo
