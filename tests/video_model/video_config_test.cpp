/*
 * Checks how a video window is rebuilt from its saved layout record and written back to one. Most
 * tests turn a JSON snippet into a VideoConfig, restore a window from it and compare the fields,
 * with a file on disk because restoring refuses a path that leads to no video. Further cases let a
 * sidecar beside the video replace the layout's directions. The last tests go the other way, from
 * window to config and back, including a file name that is not valid text.
 */
#include "video_model/video_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "settings/video_config_json.h"
#include "video_file_fixture.h"
#include "video_model/video_sidecar.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// SetUp in the base fills video_ and writes the file before the test body runs, so config_from has
// to be called from a body, not from a constructor.
class RestoredWindow : public testing::VideoFileFixture {
 protected:
  RestoredWindow() : VideoFileFixture("lap.mp4") {}

  // The layout's record as a layout file gives it, "P" standing for the video's path.
  VideoConfig config_from(std::string json) const {
    const std::string quoted = "\"" + video_.string() + "\"";
    // The pattern includes both quotes, so 3 characters are replaced and a key such as "path" is
    // left alone. Searching from the start again ends because the inserted path finishes in
    // lap.mp4 and cannot match "P".
    for (std::size_t at = json.find("\"P\""); at != std::string::npos; at = json.find("\"P\""))
      json.replace(at, 3, quoted);
    auto config = json::read_document(json, read_video_config);
    EXPECT_TRUE(config.ok()) << json;
    // A function that returns a value cannot use ASSERT, so a failed read yields an empty config.
    // Its empty path gives no window, and the caller's own ASSERT_TRUE then ends the test.
    return config.ok() ? *config : VideoConfig{};
  }
};

TEST_F(RestoredWindow, TakesTheSavedChoicesAndTheirDefaults) {
  // The member defaults are what a record holding just a path must restore to, so each case names
  // only the fields that differ.
  struct Expect {
    bool linked = true;
    bool level = true;
    bool angle_locked = false;
    float mount_deg = 0.0f;
    DecodeQuality quality = DecodeQuality::Auto;
    // The cap is not in the JSON but follows from the quality: Smooth gives 1024, Balanced 2048,
    // and both Auto and Max 4096.
    std::uint32_t decode_cap = 4096;
    LaneDetail lane_detail = LaneDetail::Auto;
    std::optional<double> duration_s;
    double offset_s = 0.0;
    std::optional<double> epoch_utc;
  };
  struct Case {
    const char* why;
    const char* json;
    Expect expect;
  } cases[] = {
      {"the path alone", R"({"path":"P"})", {}},
      {"not linked", R"({"path":"P","linked":false})", {.linked = false}},
      {"not levelled", R"({"path":"P","level":false})", {.level = false}},
      {"a null level is the default", R"({"path":"P","level":null})", {}},
      {"locked, turned mount",
       R"({"path":"P","angle_locked":true,"mount_deg":-90})",
       {.angle_locked = true, .mount_deg = -90.0f}},
      {"smooth",
       R"({"path":"P","quality":"Smooth"})",
       {.quality = DecodeQuality::Smooth, .decode_cap = 1024}},
      {"balanced",
       R"({"path":"P","quality":"Balanced"})",
       {.quality = DecodeQuality::Balanced, .decode_cap = 2048}},
      {"max", R"({"path":"P","quality":"Max"})", {.quality = DecodeQuality::Max}},
      {"light lanes", R"({"path":"P","lane_detail":"Light"})", {.lane_detail = LaneDetail::Light}},
      {"clocks and length",
       R"({"path":"P","offset_s":-2.5,"epoch_utc":1700000000.5,"duration_s":95.25})",
       {.duration_s = 95.25, .offset_s = -2.5, .epoch_utc = 1700000000.5}},
  };
  for (const Case& c : cases) {
    const auto window = restore_video_window(config_from(c.json));
    ASSERT_TRUE(window) << c.why;
    const Expect& e = c.expect;
    EXPECT_EQ(window->settings.linked, e.linked) << c.why;
    EXPECT_EQ(window->settings.level, e.level) << c.why;
    EXPECT_EQ(window->settings.angle_locked, e.angle_locked) << c.why;
    EXPECT_EQ(window->settings.mount_deg, e.mount_deg) << c.why;
    EXPECT_EQ(window->settings.quality, e.quality) << c.why;
    EXPECT_EQ(window->decode_cap, e.decode_cap) << c.why;
    EXPECT_EQ(window->settings.lane_detail, e.lane_detail) << c.why;
    EXPECT_EQ(window->duration_s, e.duration_s) << c.why;
    EXPECT_EQ(window->offset_s, e.offset_s) << c.why;
    EXPECT_EQ(window->epoch_utc, e.epoch_utc) << c.why;
    // The restored path is the resolved one, so the expected side must be made canonical too.
    EXPECT_EQ(window->path, fs::canonical(video_)) << c.why;
    EXPECT_FALSE(window->player) << c.why;
    EXPECT_FALSE(window->playing) << c.why;
  }
}

// Yaw and pitch come back as saved, even 400 and 120. A field of view that is missing, null, zero
// or negative becomes 100, while a positive one is held between 30 and 140: 200 gives 140 and 10
// gives 30. Saved views come back without the open flag; open without views adds one default view.
TEST_F(RestoredWindow, RebuildsTheViewsAsSaved) {
  struct View {
    float yaw, pitch, fov;
  };
  struct Case {
    const char* why;
    const char* json;
    std::vector<View> views;
  } cases[] = {
      {"closed and no views: attached, shown nowhere", R"({"path":"P"})", {}},
      {"open without views: one facing front", R"({"path":"P","open":true})", {{0, 0, 100}}},
      {"directions as they are, fields clamped",
       R"({"path":"P","open":true,"views":[{"yaw":400,"pitch":120,"fov":0},
         {"yaw":-30,"pitch":5,"fov":200},{"fov":10},{"fov":-5},{}]})",
       {{400, 120, 100}, {-30, 5, 140}, {0, 0, 30}, {0, 0, 100}, {0, 0, 100}}},
      {"views without open",
       R"({"path":"P","views":[{"yaw":90,"pitch":0,"fov":60}]})",
       {{90, 0, 60}}},
      {"a null field is its default",
       R"({"path":"P","views":[{"yaw":null,"pitch":1,"fov":null}]})",
       {{0, 1, 100}}},
  };
  for (const Case& c : cases) {
    const auto window = restore_video_window(config_from(c.json));
    ASSERT_TRUE(window) << c.why;
    ASSERT_EQ(window->views.size(), c.views.size()) << c.why;
    for (std::size_t i = 0; i < c.views.size(); ++i) {
      // Ids are handed out from 0 in saved order, so the next free id equals the number of views.
      EXPECT_EQ(window->views[i].view_id, i) << c.why;
      EXPECT_EQ(window->views[i].yaw, c.views[i].yaw) << c.why << " " << i;
      EXPECT_EQ(window->views[i].pitch, c.views[i].pitch) << c.why << " " << i;
      EXPECT_EQ(window->views[i].fov, c.views[i].fov) << c.why << " " << i;
    }
    EXPECT_EQ(window->next_view_id, c.views.size()) << c.why;
    EXPECT_FALSE(window->saved_angles) << c.why;  // a flat video keeps none
  }
}

// Each path fails for one reason: the folder and the dangling link both end in .mp4, so their
// names cannot be the cause, while notes.txt is a real file with the wrong kind of name.
TEST_F(RestoredWindow, NoWindowWithoutATrustedVideoFile) {
  fs::create_directories(dir_ / "folder.mp4");
  std::ofstream(dir_ / "notes.txt") << "text";
  fs::create_symlink(dir_ / "gone.mp4", dir_ / "dangling.mp4");
  const struct Case {
    const char* why;
    std::string path;
  } cases[] = {
      {"a missing file", (dir_ / "missing.mp4").string()},
      {"a folder", (dir_ / "folder.mp4").string()},
      {"not a video", (dir_ / "notes.txt").string()},
      {"a link to nothing", (dir_ / "dangling.mp4").string()},
      {"no path", ""},
  };
  for (const Case& c : cases) {
    VideoConfig config;
    config.path = c.path;
    // With open set, a missing window can only come from the path.
    config.open = true;
    EXPECT_FALSE(restore_video_window(config)) << c.why;
  }
}

// For a spherical video with views in the layout, a sidecar that lists views replaces both
// directions and mount: lacet becomes yaw, and montage_deg 45 beats the layout's 5. With an empty
// list its mount is ignored as well. Without views in the layout, or for a flat video, the
// layout's values stand and no saved angles are kept.
TEST_F(RestoredWindow, ASphericalVideosSidecarOverridesTheLayoutsDirections) {
  struct Case {
    const char* why;
    const char* sidecar;
    const char* json;
    std::vector<float> yaws;
    float mount_deg;
    bool saved;
  } cases[] = {
      {"the sidecar wins",
       R"({"vues":[{"lacet":90,"tangage":0,"champ":80},
        {"lacet":180,"tangage":0,"champ":80}],"montage_deg":45})",
       R"({"path":"P","spherical":true,"views":[{"yaw":10}],"mount_deg":5})",
       {90, 180},
       45,
       true},
      {"an empty sidecar leaves the layout's",
       R"({"vues":[],"montage_deg":45})",
       R"({"path":"P","spherical":true,"views":[{"yaw":10}],"mount_deg":5})",
       {10},
       5,
       true},
      {"no views: no sidecar read",
       R"({"vues":[{"lacet":90,"tangage":0,"champ":80}],"montage_deg":45})",
       R"({"path":"P","spherical":true,"mount_deg":5})",
       {},
       5,
       false},
      {"a flat video ignores it",
       R"({"vues":[{"lacet":90,"tangage":0,"champ":80}]})",
       R"({"path":"P","views":[{"yaw":10}],"mount_deg":5})",
       {10},
       5,
       false},
  };
  for (const Case& c : cases) {
    // Must come before restoring, which reads the file. Each case overwrites the sidecar of the
    // case before.
    put_sidecar(c.sidecar);
    const auto window = restore_video_window(config_from(c.json));
    ASSERT_TRUE(window) << c.why;
    std::vector<float> yaws;
    for (const VideoView& v : window->views) yaws.push_back(v.yaw);
    EXPECT_EQ(yaws, c.yaws) << c.why;
    EXPECT_EQ(window->settings.mount_deg, c.mount_deg) << c.why;
    EXPECT_EQ(window->saved_angles.has_value(), c.saved) << c.why;
    // The snapshot is compared with the final window, so it has to be taken after the sidecar's
    // values are in.
    if (window->saved_angles) EXPECT_EQ(*window->saved_angles, angles_snapshot(*window)) << c.why;
    EXPECT_FALSE(window->pending_angles) << c.why;
  }
}

TEST_F(RestoredWindow, SavesEveryChoiceAndRestoresTheSameWindow) {
  VideoWindow window = new_video_window(VideoSource{video_, 1.7e9, 0.75, false});
  // The new window already has a view at yaw 0; the added one faces 90. With the edits here and
  // below, the saved views are {0, 0, 70} and {90, 12, 100}.
  add_video_view(window).pitch = 12.0f;
  window.views[0].fov = 70.0f;
  window.duration_s = 61.5;
  window.settings.linked = false;
  window.settings.level = false;
  window.settings.mount_deg = 180.0f;
  window.settings.quality = DecodeQuality::Balanced;
  window.settings.lane_detail = LaneDetail::Full;
  window.settings.angle_locked = true;

  const VideoConfig config = video_window_to_config(window);
  EXPECT_EQ(config.path, video_.string());
  EXPECT_TRUE(config.open);
  EXPECT_EQ(config.views, (std::vector<VideoViewConfig>{{0, 0, 70}, {90, 12, 100}}));
  EXPECT_EQ(config.settings.quality, DecodeQuality::Balanced);
  EXPECT_EQ(config.settings.level, false);
  EXPECT_EQ(config.settings.mount_deg, 180.0f);
  EXPECT_EQ(config.settings.lane_detail, LaneDetail::Full);

  const auto back = restore_video_window(config);
  ASSERT_TRUE(back);
  EXPECT_EQ(video_window_to_config(*back), config);
  EXPECT_EQ(back->decode_cap, 2048u);

  // Defaults are written as values, not left out.
  const VideoConfig plain =
      video_window_to_config(new_video_window(VideoSource{video_, std::nullopt, 0.0, false}));
  EXPECT_EQ(plain.settings.quality, DecodeQuality::Auto);
  EXPECT_EQ(plain.settings.level, true);
  EXPECT_EQ(plain.settings.mount_deg, 0.0f);
  EXPECT_EQ(plain.settings.lane_detail, LaneDetail::Auto);

  // Open is worked out from the views: once none are left, the config is saved as closed.
  window.views.clear();
  const VideoConfig closed = video_window_to_config(window);
  EXPECT_FALSE(closed.open);
  EXPECT_TRUE(closed.views.empty());
}

// A lone 0xff byte is not valid UTF-8. It is written as the replacement character U+FFFD, bytes ef
// bf bd, so the JSON can be read back. The path need not exist, since nothing is restored here.
TEST(VideoWindowConfig, AFileNameThatIsNotTextStillGivesALayoutThatReads) {
  VideoWindow window;
  // The hex escape ends at n because n is not a hex digit; a letter from a to f there would be
  // swallowed into it.
  window.path = "/clips/r\xffn.mp4";
  window.views.emplace_back();
  const VideoConfig config = video_window_to_config(window);
  EXPECT_EQ(config.path, "/clips/r\xef\xbf\xbdn.mp4");
  std::string text;
  json::Writer w(text, json::Form::Pretty);
  write_video_config(w, config);
  const auto back = json::read_document(text, read_video_config);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->path, config.path);
}

}  // namespace
}  // namespace vexo
