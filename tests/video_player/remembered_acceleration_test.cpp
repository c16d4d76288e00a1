// The remembered-acceleration file: what a hand-edited or foreign file reads as, the order
// the program writes back, and that the user's file is never rewritten for nothing nor
// written through a link.

#include "video_player/remembered_acceleration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/atomic_file.h"
#include "testing/scoped_env_var.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

using kelo::video::VideoEngine;
using testing::ScopedEnvVar;

// A file that cannot be read comes back as an empty string, so a comparison with expected text
// fails in that case, while a comparison with "" could not tell a missing file from an empty one.
std::string read_text(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Binary mode keeps "\r\n" and lone "\n" exactly as the cases spell them. The temporary stream
// closes at the end of the statement, so the text is in the file before the next line of a test
// reads it.
void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(ParseAcceleration, ReadsEachLineAsAPair) {
  struct Case {
    const char* name;
    std::string text;
    AccelerationPairs pairs;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"three lines, CR, spaces, no final line feed",
       " ffmpeg = NVDEC \r\nGStreamer=GStreamer · Direct3D 11\nother=1",
       {{"ffmpeg", "NVDEC"}, {"GStreamer", "GStreamer · Direct3D 11"}, {"other", "1"}}},
      {"split at the first =", "a=b=c\n", {{"a", "b=c"}}},
      {"a line without = is ignored", "junk\n\nffmpeg=processeur\n", {{"ffmpeg", "processeur"}}},
      {"unicode white space trimmed",
       "\u00a0ffmpeg\u3000=\u2003NVDEC\u00a0\n",
       {{"ffmpeg", "NVDEC"}}},
      {"a lone CR inside a line stays", "k=a\rb\n", {{"k", "a\rb"}}},
      {"empty key and value kept", "=\n", {{"", ""}}},
      {"repeated keys all kept",
       "ffmpeg=NVDEC\nffmpeg=processeur\n",
       {{"ffmpeg", "NVDEC"}, {"ffmpeg", "processeur"}}},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case name
  // tells which text was misread.
  for (const Case& c : cases) EXPECT_EQ(parse_acceleration(c.text), c.pairs) << c.name;
}

TEST(FormatAcceleration, OneLinePerPairInListOrder) {
  EXPECT_EQ(format_acceleration({}), "");
  EXPECT_EQ(format_acceleration({{"GStreamer", "GStreamer · Direct3D 11"}, {"ffmpeg", "NVDEC"}}),
            "GStreamer=GStreamer · Direct3D 11\nffmpeg=NVDEC\n");
}

TEST(AccelerationFilePath, LivesInTheLocalApplicationDataFolder) {
  const TempDir dir;
  // The expected path hangs off XDG_CACHE_HOME, so a LOCALAPPDATA value from the machine running
  // the test must not take part.
  const ScopedEnvVar local("LOCALAPPDATA", nullptr);
  const ScopedEnvVar cache("XDG_CACHE_HOME", dir.path().c_str());
  EXPECT_EQ(acceleration_file_path(), dir / "VexoViewer" / "acceleration.txt");
}

TEST(AccelerationStore, AnswersTheFirstPairOfTheEngineKey) {
  const TempDir dir;
  write_text(dir / "acceleration.txt",
             "GStreamer = GStreamer · processeur\nffmpeg=NVDEC\nffmpeg=processeur\n");
  AccelerationStore store(dir / "acceleration.txt");
  // The file holds two ffmpeg pairs and the parser keeps both, so this answer shows that the
  // lookup takes the first one. The spaces around the GStreamer pair are trimmed before its key is
  // compared.
  EXPECT_EQ(store.remembered(VideoEngine::Ffmpeg), "NVDEC");
  EXPECT_EQ(store.remembered(VideoEngine::GStreamer), "GStreamer · processeur");
}

TEST(AccelerationStore, AnUnusableFileCountsAsEmpty) {
  const TempDir dir;
  // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8. The literal is split because D, E and C
  // are hex digits and would otherwise be read as part of the \xfe escape.
  write_text(dir / "not_utf8.txt",
             "ffmpeg=NV\xff\xfe"
             "DEC\n");
  // A folder under the file's name exists but cannot be read as text, which is a different failure
  // from a missing path.
  std::filesystem::create_directory(dir / "a_folder");
  for (const char* name : {"missing.txt", "not_utf8.txt", "a_folder"}) {
    AccelerationStore store(dir / name);
    EXPECT_EQ(store.remembered(VideoEngine::Ffmpeg), std::nullopt) << name;
  }
}

TEST(AccelerationStore, ReadsTheFileOnceOnly) {
  const TempDir dir;
  write_text(dir / "acceleration.txt", "ffmpeg=NVDEC\n");
  AccelerationStore store(dir / "acceleration.txt");
  EXPECT_EQ(store.remembered(VideoEngine::Ffmpeg), "NVDEC");
  // This write goes behind the store's back. The answer below stays NVDEC because the store keeps
  // the pairs it read on the first question.
  write_text(dir / "acceleration.txt", "ffmpeg=processeur\n");
  EXPECT_EQ(store.remembered(VideoEngine::Ffmpeg), "NVDEC");
}

TEST(AccelerationStore, RewritesWithTheNewPairLastAndOthersUnchanged) {
  const TempDir dir;
  const auto file = dir / "acceleration.txt";
  write_text(file, " ffmpeg = NVDEC \r\nGStreamer=GStreamer · Direct3D 11\nother=1");
  AccelerationStore store(file);
  EXPECT_EQ(store.remembered(VideoEngine::Ffmpeg), "NVDEC");
  // The old ffmpeg pair leaves the first place and the new one goes to the end. The rewrite goes
  // through the parsed pairs, so the spaces and the carriage return go and "other=1" gains the
  // line feed it lacked.
  store.remember(VideoEngine::Ffmpeg, 3);
  EXPECT_EQ(read_text(file), "GStreamer=GStreamer · Direct3D 11\nother=1\nffmpeg=" +
                                 std::string(kelo::video::backend_label(3)) + "\n");
  EXPECT_EQ(store.remembered(VideoEngine::Ffmpeg), kelo::video::backend_label(3));
}

TEST(AccelerationStore, TheSameBackendDoesNotRewriteTheFile) {
  const TempDir dir;
  const auto file = dir / "acceleration.txt";
  // A rewrite would drop the spaces and the carriage return.
  const std::string text = " ffmpeg = NVDEC \r\nx=y";
  write_text(file, text);
  AccelerationStore store(file);
  // Backend 4 must carry the label NVDEC for this test to mean anything: the remembered value then
  // equals the new one and no write is due.
  store.remember(VideoEngine::Ffmpeg, 4);
  EXPECT_EQ(read_text(file), text);
}

TEST(AccelerationStore, CreatesTheMissingFolders) {
  const TempDir dir;
  const auto file = dir / "deep" / "VexoViewer" / "acceleration.txt";
  AccelerationStore store(file);
  // Neither "deep" nor the folder below it exists yet, so both have to be made before the file can
  // be written.
  store.remember(VideoEngine::GStreamer, 2);
  EXPECT_EQ(read_text(file), "GStreamer=GStreamer · processeur\n");
}

TEST(AccelerationStore, AWriteFailureKeepsTheRemembranceInMemory) {
  const TempDir dir;
  write_text(dir / "a_file", "");
  // Its folder cannot be made: a plain file stands in its way.
  AccelerationStore store(dir / "a_file" / "acceleration.txt");
  // The call has to return normally although nothing can be stored on disk. The answer below can
  // then come from memory alone.
  store.remember(VideoEngine::Ffmpeg, 6);
  EXPECT_EQ(store.remembered(VideoEngine::Ffmpeg), "processeur");
  EXPECT_FALSE(std::filesystem::exists(dir / "a_file" / "acceleration.txt"));
}

TEST(AccelerationStore, ReplacesALinkRatherThanWritingThroughIt) {
  const TempDir dir;
  write_text(dir / "elsewhere.txt", "keep me\n");
  std::filesystem::create_symlink(dir / "elsewhere.txt", dir / "acceleration.txt");
  AccelerationStore store(dir / "acceleration.txt");
  store.remember(VideoEngine::Ffmpeg, 6);
  // Writing through the link would have changed this target. The new text must instead take the
  // place of the link itself, which the next two checks confirm.
  EXPECT_EQ(read_text(dir / "elsewhere.txt"), "keep me\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "acceleration.txt"));
  EXPECT_EQ(read_text(dir / "acceleration.txt"), "ffmpeg=processeur\n");
}

TEST(AccelerationStore, PlayersMayRememberAtOnce) {
  const TempDir dir;
  const auto file = dir / "acceleration.txt";
  AccelerationStore store(file);
  std::vector<std::jthread> players;
  // Backends 0 to 6 each get a thread of 20 rounds. They belong to both engines, so threads
  // compete for the same key as well as for the same file, and each also reads while others write.
  for (std::uint8_t b = 0; b < 7; ++b) {
    players.emplace_back([&store, b] {
      for (int i = 0; i < 20; ++i) {
        store.remember(kelo::video::backend_engine(b), b);
        (void)store.remembered(VideoEngine::Ffmpeg);
      }
    });
  }
  // Destroying a jthread joins it, so every write has ended before the file is read below.
  players.clear();
  // Whoever wrote last, the file holds one whole pair per engine.
  const AccelerationPairs pairs = parse_acceleration(read_text(file));
  // Two pairs exactly: an update lost between threads would leave one, and a key added without
  // removing its old pair would leave more.
  ASSERT_EQ(pairs.size(), 2u);
  for (const auto& [key, value] : pairs) {
    const auto engine = key == "ffmpeg" ? VideoEngine::Ffmpeg : VideoEngine::GStreamer;
    // File and memory must agree on the winner, which fails if two threads can update the memory
    // in one order and write the file in the other.
    EXPECT_EQ(store.remembered(engine), value) << key;
  }
}

}  // namespace
}  // namespace vexo
