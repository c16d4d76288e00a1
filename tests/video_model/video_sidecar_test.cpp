/*
 * Checks the JSON file that keeps a video's view directions next to it: where it lies, its exact
 * text, which texts are refused, and how a window takes the directions over. The tests write the
 * file with write_video_sidecar or put raw text in its place, then read it with read_video_sidecar
 * or through a window. Building a spherical window already reads the sidecar, so the file has to
 * be there first; apply_video_sidecar reads it again on an existing window. After that,
 * saved_angles holds the directions the window counts as stored.
 */
#include "video_model/video_sidecar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "video_file_fixture.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

class SidecarFiles : public testing::VideoFileFixture {
 protected:
  SidecarFiles() : VideoFileFixture("run.360") {}

  // The bytes as they lie on disk, opened in binary so that the comparison is exact. A missing
  // file gives an empty string, not an error.
  std::string sidecar_text() const {
    std::ifstream in(video_sidecar_path(video_), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The last field marks the video as spherical, which is what makes the new window read the
  // sidecar. Put the file in place before calling this.
  VideoWindow spherical_window() const {
    return new_video_window(VideoSource{video_, std::nullopt, 0.0, true});
  }
};

// The suffix goes after the extension instead of replacing it, so two videos that differ by
// extension alone get separate sidecars.
TEST(SidecarPath, AppendsToTheWholeFileName) {
  struct Case {
    const char* video;
    const char* sidecar;
  } cases[] = {
      {"/clips/lap.mp4", "/clips/lap.mp4.vexoviewer.json"},
      {"run.360", "run.360.vexoviewer.json"},
      {"/clips/noext", "/clips/noext.vexoviewer.json"},
      {"/clips/two.dots.MP4", "/clips/two.dots.MP4.vexoviewer.json"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(video_sidecar_path(c.video), fs::path(c.sidecar)) << c.video;
}

// The values are exact in binary floating point (12.5, -5.5), so plain equality holds after the
// trip through text.
TEST_F(SidecarFiles, WritesPrettyWithKeysInOrderAndReadsItBack) {
  Angles angles;
  angles.vues = {{10.0f, -5.5f, 90.0f}, {180.0f, 0.0f, 100.0f}};
  angles.montage_deg = 12.5f;
  ASSERT_TRUE(write_video_sidecar(video_, angles).ok());
  // Fixes the layout byte for byte: two spaces of indent, lacet before tangage before champ, vues
  // before montage_deg, whole numbers written with ".0", and no newline after the last brace.
  EXPECT_EQ(sidecar_text(),
            "{\n"
            "  \"vues\": [\n"
            "    {\n"
            "      \"lacet\": 10.0,\n"
            "      \"tangage\": -5.5,\n"
            "      \"champ\": 90.0\n"
            "    },\n"
            "    {\n"
            "      \"lacet\": 180.0,\n"
            "      \"tangage\": 0.0,\n"
            "      \"champ\": 100.0\n"
            "    }\n"
            "  ],\n"
            "  \"montage_deg\": 12.5\n"
            "}");
  const auto back = read_video_sidecar(video_);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->vues.size(), 2u);
  EXPECT_EQ(back->vues[0].lacet, 10.0f);
  EXPECT_EQ(back->vues[0].tangage, -5.5f);
  EXPECT_EQ(back->vues[1].champ, 100.0f);
  EXPECT_EQ(back->montage_deg, 12.5f);
}

// Reading is all or nothing: one incomplete regard or one repeated key refuses the whole file.
// Absent top-level keys are accepted, so "{}" gives no views and a montage of 0.
TEST_F(SidecarFiles, ReadsOnlyFilesOfTheForm) {
  struct Case {
    const char* why;
    std::optional<const char*> text;  // none: no sidecar at all
    bool read;
    // Compared only for texts that are read; a refused one has nothing to count.
    std::size_t views = 0;
    float montage = 0;
  } cases[] = {
      {"missing file", std::nullopt, false},
      {"not JSON", "vues: []", false},
      {"a regard without champ", R"({"vues":[{"lacet":1,"tangage":2}]})", false},
      {"a repeated key", R"({"vues":[],"vues":[]})", false},
      {"a repeated key inside a regard",
       R"({"vues":[{"lacet":1,"lacet":2,"tangage":0,"champ":90}]})", false},
      {"text after the object", R"({"vues":[]} x)", false},
      {"a list that is not one", R"({"vues":{}})", false},
      {"an empty object", "{}", true, 0, 0.0f},
      {"unknown keys skipped", R"({"x":[1,{"y":2}],"vues":[{"lacet":1,"tangage":2,"champ":90,
        "roulis":3}],"montage_deg":4})",
       true, 1, 4.0f},
      {"keys in any order", R"({"montage_deg":-7,"vues":[{"champ":90,"tangage":2,"lacet":1}]})",
       true, 1, -7.0f},
  };
  for (const Case& c : cases) {
    // Clears what the previous case left, so that a case without text really finds no file.
    // Removing a file that is not there is no error.
    fs::remove(video_sidecar_path(video_));
    if (c.text) put_sidecar(*c.text);
    const auto got = read_video_sidecar(video_);
    ASSERT_EQ(got.has_value(), c.read) << c.why;
    if (!got) continue;
    EXPECT_EQ(got->vues.size(), c.views) << c.why;
    EXPECT_EQ(got->montage_deg, c.montage) << c.why;
  }
}

TEST_F(SidecarFiles, AFailedWriteKeepsThePreviousFile) {
  Angles first;
  first.vues = {{45.0f, 0.0f, 90.0f}};
  ASSERT_TRUE(write_video_sidecar(video_, first).ok());
  const std::string before = sidecar_text();

  // Differs from the first in its number of views, its directions and its mount, so even a partial
  // replacement would show.
  Angles second;
  second.vues = {{-90.0f, 10.0f, 60.0f}, {90.0f, 0.0f, 60.0f}};
  second.montage_deg = 180.0f;
  // Armed after the first write, because it is the next write that fails; set earlier, it would
  // hit the file meant to survive.
  fail_next_atomic_write_for_tests();
  EXPECT_FALSE(write_video_sidecar(video_, second).ok());
  EXPECT_EQ(sidecar_text(), before);
  const auto back = read_video_sidecar(video_);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->vues.size(), 1u);
  EXPECT_EQ(back->vues[0].lacet, 45.0f);
  // Nothing of the failed attempt is left beside the video.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  // The video and its sidecar; a temporary file left by the failed write would make three.
  EXPECT_EQ(entries, 2u);
}

TEST_F(SidecarFiles, RefusesToWriteThroughALink) {
  const fs::path elsewhere = dir_ / "elsewhere.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // sidecar is written.
  std::ofstream(elsewhere) << "keep me";
  fs::create_symlink(elsewhere, video_sidecar_path(video_));
  Angles angles;
  angles.vues = {{1.0f, 2.0f, 90.0f}};
  const auto written = write_video_sidecar(video_, angles);
  ASSERT_FALSE(written.ok());
  EXPECT_FALSE(written.error().empty());
  // symlink_status looks at the link itself, where status would follow it to the target. The link
  // must neither be replaced by a plain file nor written through.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(video_sidecar_path(video_))));
  std::ifstream in(elsewhere);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "keep me");
}

TEST_F(SidecarFiles, ANonFiniteDirectionIsWrittenAsNullAndReadsBackAsItsDefault) {
  Angles angles;
  // JSON has no notation for NaN or infinity. The lacet falls back to yaw 0 and the champ to a
  // field of 100, without making the whole file unreadable.
  angles.vues = {{std::nanf(""), 0.0f, std::numeric_limits<float>::infinity()}};
  ASSERT_TRUE(write_video_sidecar(video_, angles).ok());
  VideoWindow window = spherical_window();
  ASSERT_EQ(window.views.size(), 1u);
  EXPECT_EQ(window.views[0].yaw, 0.0f);
  EXPECT_EQ(window.views[0].fov, 100.0f);
}

// A champ of zero or less gives the default 100, any other is brought into 30 to 140, and tangage
// into -90 to 90. Lacet is not wrapped: 400 stays 400. 1e39 is beyond the largest float (about
// 3.4e38) and comes back as 0.
TEST_F(SidecarFiles, ASphericalWindowTakesTheSidecarsDirectionsClamped) {
  struct Case {
    const char* why;
    const char* regard;  // one element of `vues`
    float yaw, pitch, fov;
  } cases[] = {
      {"as written", R"({"lacet":37,"tangage":-12,"champ":75})", 37.0f, -12.0f, 75.0f},
      {"champ 0 is no field", R"({"lacet":0,"tangage":0,"champ":0})", 0.0f, 0.0f, 100.0f},
      {"champ negative", R"({"lacet":0,"tangage":0,"champ":-20})", 0.0f, 0.0f, 100.0f},
      {"champ 200 is capped", R"({"lacet":0,"tangage":0,"champ":200})", 0.0f, 0.0f, 140.0f},
      {"champ 10 is raised", R"({"lacet":0,"tangage":0,"champ":10})", 0.0f, 0.0f, 30.0f},
      {"tangage -120 is capped", R"({"lacet":0,"tangage":-120,"champ":90})", 0.0f, -90.0f, 90.0f},
      {"tangage 95 is capped", R"({"lacet":0,"tangage":95,"champ":90})", 0.0f, 90.0f, 90.0f},
      {"lacet beyond a turn kept", R"({"lacet":400,"tangage":0,"champ":90})", 400.0f, 0.0f, 90.0f},
      {"null directions", R"({"lacet":null,"tangage":null,"champ":null})", 0.0f, 0.0f, 100.0f},
      {"an overflowing lacet", R"({"lacet":1e39,"tangage":0,"champ":90})", 0.0f, 0.0f, 90.0f},
  };
  for (const Case& c : cases) {
    // The mount is the same in each case: a direction that had to be corrected must not cost the
    // file its other values.
    put_sidecar(std::string(R"({"vues":[)") + c.regard + R"(],"montage_deg":15})");
    const VideoWindow window = spherical_window();
    ASSERT_EQ(window.views.size(), 1u) << c.why;
    EXPECT_EQ(window.views[0].yaw, c.yaw) << c.why;
    EXPECT_EQ(window.views[0].pitch, c.pitch) << c.why;
    EXPECT_EQ(window.views[0].fov, c.fov) << c.why;
    EXPECT_EQ(window.settings.mount_deg, 15.0f) << c.why;
  }
}

TEST_F(SidecarFiles, ReplacesTheViewsWithFreshIdentifiersAndRecordsThemAsSaved) {
  put_sidecar(R"({"vues":[{"lacet":0,"tangage":0,"champ":90},{"lacet":90,"tangage":5,"champ":80},
    {"lacet":-90,"tangage":0,"champ":70}],"montage_deg":180})");
  // Building the window has already read the file. The lines below then disturb views, mount and
  // pending angles, so that the explicit apply has something to undo.
  VideoWindow window = new_video_window(VideoSource{video_, std::nullopt, 0.0, true});
  // Views from before: they go, and numbering starts over.
  add_video_view(window);
  add_video_view(window);
  window.settings.mount_deg = 3.0f;
  // Stands for a change still waiting to be saved; taking the file's directions must drop it.
  window.pending_angles = AnglesSnapshot{};
  apply_video_sidecar(window);
  ASSERT_EQ(window.views.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(window.views[i].view_id, i);
  EXPECT_EQ(window.next_view_id, 3u);
  EXPECT_EQ(window.views[1].yaw, 90.0f);
  EXPECT_EQ(window.views[2].fov, 70.0f);
  EXPECT_EQ(window.settings.mount_deg, 180.0f);
  EXPECT_FALSE(window.pending_angles);
  ASSERT_TRUE(window.saved_angles);
  // Saved and current directions agree right after loading, so the window has no change to write
  // back.
  EXPECT_EQ(*window.saved_angles, angles_snapshot(window));
  EXPECT_EQ(window.saved_angles->views[1], (AnglesSnapshot::Look{90.0f, 5.0f, 80.0f}));
}

// Without at least one direction the file is ignored as a whole: the mount of 90 beside an empty
// or absent list is not taken either.
TEST_F(SidecarFiles, WithoutUsableDirectionsTheViewsStayAndAreRecordedAsSaved) {
  struct Case {
    const char* why;
    std::optional<const char*> text;
  } cases[] = {
      {"no sidecar", std::nullopt},
      {"an empty list", R"({"vues":[],"montage_deg":90})"},
      {"no list", R"({"montage_deg":90})"},
      {"malformed", R"({"vues":[{"lacet":1}]})"},
  };
  for (const Case& c : cases) {
    fs::remove(video_sidecar_path(video_));
    if (c.text) put_sidecar(*c.text);
    VideoWindow window = new_video_window(VideoSource{video_, std::nullopt, 0.0, true});
    // Neither 33 nor the mount of 7 below occurs in a file or as a default, so a reset would be
    // noticed.
    window.views[0].yaw = 33.0f;
    add_video_view(window);
    window.settings.mount_deg = 7.0f;
    apply_video_sidecar(window);
    ASSERT_EQ(window.views.size(), 2u) << c.why;
    EXPECT_EQ(window.views[0].yaw, 33.0f) << c.why;
    // The added view looks at 90 although the first was turned to 33.
    EXPECT_EQ(window.views[1].yaw, 90.0f) << c.why;
    EXPECT_EQ(window.settings.mount_deg, 7.0f) << c.why;
    ASSERT_TRUE(window.saved_angles) << c.why;
    EXPECT_EQ(*window.saved_angles, angles_snapshot(window)) << c.why;
  }
}

TEST_F(SidecarFiles, AFlatWindowNeitherReadsItNorKeepsSavedAngles) {
  put_sidecar(R"({"vues":[{"lacet":90,"tangage":0,"champ":60}],"montage_deg":45})");
  VideoWindow window = new_video_window(VideoSource{video_, std::nullopt, 0.0, false});
  ASSERT_EQ(window.views.size(), 1u);
  EXPECT_EQ(window.views[0].yaw, 0.0f);
  EXPECT_EQ(window.settings.mount_deg, 0.0f);
  // Planted by hand, to see that applying the sidecar to a flat window clears both snapshots.
  window.saved_angles = AnglesSnapshot{};
  window.pending_angles = AnglesSnapshot{};
  apply_video_sidecar(window);
  EXPECT_FALSE(window.saved_angles);
  EXPECT_FALSE(window.pending_angles);
  EXPECT_EQ(window.views[0].fov, 100.0f);
}

TEST_F(SidecarFiles, TheWindowsAnglesRoundTripThroughTheFile) {
  VideoWindow window = spherical_window();
  // This pitch and the field of 120 below lie inside the limits applied on reading, so clamping
  // cannot alter them and the snapshots can be compared exactly.
  add_video_view(window).pitch = -20.0f;
  window.views[0].fov = 120.0f;
  window.settings.mount_deg = -90.0f;
  ASSERT_TRUE(write_video_sidecar(video_, angles_of(angles_snapshot(window))).ok());
  const VideoWindow again = spherical_window();
  EXPECT_EQ(angles_snapshot(again), angles_snapshot(window));
  // An empty optional never equals a snapshot, so this also checks that the new window recorded
  // something as saved.
  EXPECT_EQ(again.saved_angles, angles_snapshot(window));
}

}  // namespace
}  // namespace vexo
