// The order the backends are tried in, with and without a remembered backend.

#include "video_player/decoder_candidates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vexo {
namespace {

using kelo::video::VideoEngine;

TEST(DecoderCandidates, FollowsTheEngineTheSizeAndTheRememberedBackend) {
  struct Case {
    const char* name;
    bool scaled;
    VideoEngine engine;
    // The ffmpeg label comes first and the GStreamer one second; an empty value means nothing is
    // remembered for that engine.
    RememberedBackends remembered;
    // The whole expected order, so a lost or repeated id fails the case as much as a wrong first
    // choice.
    std::vector<std::uint8_t> ids;
  };
  // A remembered backend moves to the front and the others keep their order: with Quick Sync, id
  // 5, {3, 4, 5, 6} becomes {5, 3, 4, 6}. Scaling turns the ffmpeg part into 4, 5, 3, 6, and
  // GStreamer puts its own 1, 0, 2 ahead of that part.
  const Case cases[] = {
      {"ffmpeg, full size", false, VideoEngine::Ffmpeg, {}, {3, 4, 5, 6}},
      {"ffmpeg, scaled", true, VideoEngine::Ffmpeg, {}, {4, 5, 3, 6}},
      {"ffmpeg, Quick Sync remembered",
       false,
       VideoEngine::Ffmpeg,
       {"Intel Quick Sync", {}},
       {5, 3, 4, 6}},
      {"ffmpeg, scaled, processor remembered",
       true,
       VideoEngine::Ffmpeg,
       {"processeur", {}},
       {6, 4, 5, 3}},
      {"ffmpeg ignores the GStreamer key",
       false,
       VideoEngine::Ffmpeg,
       {{}, "GStreamer · processeur"},
       {3, 4, 5, 6}},
      {"GStreamer, nothing remembered", false, VideoEngine::GStreamer, {}, {1, 0, 2, 3, 4, 5, 6}},
      {"GStreamer, scaled", true, VideoEngine::GStreamer, {}, {1, 0, 2, 4, 5, 3, 6}},
      {"GStreamer processor remembered, the ffmpeg one not consulted",
       false,
       VideoEngine::GStreamer,
       {"NVDEC", "GStreamer · processeur"},
       {2, 1, 0, 3, 4, 5, 6}},
      {"an unknown label changes nothing",
       false,
       VideoEngine::Ffmpeg,
       {"Direct3D 9", {}},
       {3, 4, 5, 6}},
      {"another engine's label changes nothing",
       false,
       VideoEngine::GStreamer,
       {{}, "processeur"},
       {1, 0, 2, 3, 4, 5, 6}},
      {"labels compare byte for byte", false, VideoEngine::Ffmpeg, {"nvdec", {}}, {3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    // The case name is printed on a mismatch, since the cases share this one check.
    EXPECT_EQ(decoder_candidates(c.scaled, c.engine, c.remembered), c.ids) << c.name;
  }
}

}  // namespace
}  // namespace vexo
