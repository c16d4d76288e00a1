// The 360 pictures of the pane without a GPU (headless frames have no render handles): the
// processor renders a view only when its frame, its angles or its missing picture ask for
// it; the seam of a cube video is measured a bounded number of times on the window's own
// player; and a cube frame comes out as a picture of the view's size, one per place in
// compared laps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "kelo-gpmf/series.h"
#include "kelo-video/eac_layout.h"
#include "video_view/pane_rig.h"

namespace vexo {
namespace {

using testing::grey_frame;
using testing::PaneHost;
using testing::still_player;

// The frames of one instant of a cube video: two tracks of 784 × 256, faces of 256.
FrameSet cube_frames(std::uint8_t luma, double time_s) {
  FrameSet set;
  set.frames.push_back(grey_frame(784, 256, luma, time_s));
  set.frames.push_back(grey_frame(784, 256, luma, time_s));
  set.time_s = time_s;
  return set;
}

VideoPlayer cube_film(std::uint8_t luma, double time_s) {
  VideoPlayer player = still_player(60.0);
  player.eac_layout = kelo::video::eac_layout_for(784, 256, 8, 272);
  player.current = cube_frames(luma, time_s);
  // One overlap profile for the whole film.
  player.timed_entries.push_back(kelo::gpmf::TimedEntry{std::vector<std::uint8_t>(36, 20), 0.0});
  return player;
}

// One track of the fixture's cube frame, as the decoder hands it over.
std::optional<kelo::video::Nv12Frame> fixture_track(int track, double time_s) {
  const std::filesystem::path path = std::filesystem::path(VEXO_FIXTURES_DIR) / "video360" /
                                     ("track" + std::to_string(track) + ".nv12");
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() != 784u * 256u * 3u / 2u) return std::nullopt;
  kelo::video::Nv12Frame frame;
  frame.data = kelo::video::FrameBytes::copy_of(bytes);
  frame.width = 784;
  frame.height = 256;
  frame.time_s = time_s;
  frame.index = static_cast<std::uint64_t>(track);
  return frame;
}

struct CubeHost : PaneHost {
  CubeHost() {
    window.spherical = true;
    window.player.emplace(cube_film(60, 1.0));
  }
  const fw::RgbaImage* shown_image() { return ui.textures().image(shown_texture()); }
};

TEST(VideoPane360, RendersAgainOnlyForANewFrameATurnOrAMissingPicture) {
  struct Case {
    const char* name;
    void (*change)(VideoWindow&);
    bool renders;
  };
  const Case cases[] = {
      {"nothing changed", [](VideoWindow&) {}, false},
      {"yaw within 0.001°", [](VideoWindow& w) { w.views[0].yaw += 0.0005f; }, false},
      {"a new frame time", [](VideoWindow& w) { w.player->current->time_s += 0.04; }, true},
      {"yaw turned", [](VideoWindow& w) { w.views[0].yaw += 0.01f; }, true},
      {"pitch turned", [](VideoWindow& w) { w.views[0].pitch -= 0.01f; }, true},
      {"fov narrowed", [](VideoWindow& w) { w.views[0].fov -= 0.01f; }, true},
      {"the picture dropped", [](VideoWindow& w) { w.views[0].texture.reset(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CubeHost h;
    h.ui.frame(h.body);
    ASSERT_NE(h.shown_image(), nullptr);
    const std::vector<std::uint8_t> first = h.shown_image()->pixels;
    // Other bytes at the same time: only a new rendering shows them.
    const double t = h.window.player->current->time_s;
    h.window.player->current = cube_frames(200, t);
    c.change(h.window);
    h.ui.frame(h.body);
    ASSERT_NE(h.shown_image(), nullptr);
    EXPECT_EQ(h.shown_image()->pixels != first, c.renders);
    EXPECT_FALSE(h.window.gpu_view);
  }
}

TEST(VideoPane360, MeasuresTheSeamAtMostTwentyTimesAndNeverForPlaces) {
  {
    SCOPED_TRACE("uniform frames hold no seam: the attempts stop at 20");
    CubeHost h;
    for (int i = 0; i < 25; ++i) {
      h.window.player->current = cube_frames(60, 1.0 + i / 30.0);
      h.ui.frame(h.body);
    }
    EXPECT_EQ(h.window.seam_measurements, 20u);
    EXPECT_FALSE(any_seam_present(h.window.seam_correction));
  }
  {
    SCOPED_TRACE("a correction already stored is not measured again");
    CubeHost h;
    h.window.seam_correction[0] = SeamOffset{1, 128.0f};
    h.ui.frames(3, h.body);
    EXPECT_EQ(h.window.seam_measurements, 0u);
    EXPECT_EQ(h.window.seam_correction[0].position, 128.0f);
  }
  {
    SCOPED_TRACE("frames without a profile do not count");
    CubeHost h;
    h.window.player->timed_entries.clear();
    h.ui.frames(3, h.body);
    EXPECT_EQ(h.window.seam_measurements, 0u);
  }
  {
    SCOPED_TRACE("a flat window measures nothing");
    CubeHost h;
    h.window.spherical = false;
    h.ui.frames(3, h.body);
    EXPECT_EQ(h.window.seam_measurements, 0u);
  }
  {
    SCOPED_TRACE("places use their own correction and are never measured");
    CubeHost h;
    h.window.player.reset();
    for (int i = 0; i < 2; ++i) h.window.places.emplace_back().player.emplace(cube_film(60, 1.0));
    h.ui.frames(3, h.body);
    EXPECT_EQ(h.window.seam_measurements, 0u);
    for (const VideoPlace& place : h.window.places)
      EXPECT_FALSE(any_seam_present(place.seam_correction));
  }
}

TEST(VideoPane360, ShowsTheFixturesCubeFrameAsAViewOfThePictureAreasSize) {
  CubeHost h;
  FrameSet set;
  for (int track = 0; track < 2; ++track) {
    std::optional<kelo::video::Nv12Frame> frame = fixture_track(track, 1.0);
    ASSERT_TRUE(frame) << "the video360 fixture is missing: build vexo_fixtures";
    set.frames.push_back(std::move(*frame));
  }
  set.time_s = 1.0;
  h.window.player->current = std::move(set);
  h.first_view().yaw = 30.0f;
  h.first_view().pitch = 10.0f;
  h.ui.frame(h.body);

  const fw::RgbaImage* image = h.shown_image();
  ASSERT_NE(image, nullptr);
  const PixelSize area = h.first_view().display_size;
  const ViewOutputSize size = view_output_size(area.width, area.height);
  EXPECT_EQ(static_cast<std::uint32_t>(image->width), size.width);
  EXPECT_EQ(static_cast<std::uint32_t>(image->height), size.height);
  // The pane asks the renderer for this view, unturned by any mount or gravity, with the
  // seam it measured on these frames when it found one.
  ViewCache fresh;
  View360Params params;
  params.angles = {30.0f, 10.0f, 100.0f};
  params.width = area.width;
  params.height = area.height;
  if (any_seam_present(h.window.seam_correction)) {
    const auto& bytes = h.window.player->timed_entries.front().data;
    params.stitch = StitchInput{h.window.seam_correction,
                                SeamProfile{bytes, h.window.player->layout_scale}};
  }
  const std::optional<RgbaImage> expected =
      current_frame_rgba(fresh, h.window.player->current->frames, h.window.player->eac_layout,
                         false, true, params);
  ASSERT_TRUE(expected);
  EXPECT_EQ(image->pixels, expected->pixels);
  EXPECT_GT(h.ui.count_vertices_with_texture(h.shown_texture()), 0u);
}

TEST(VideoPane360, ComparedPlacesShowOneRenderedViewEach) {
  CubeHost h;
  h.window.player.reset();
  for (std::uint8_t luma : {40, 200})
    h.window.places.emplace_back().player.emplace(cube_film(luma, 1.0));
  h.ui.frame(h.body);
  const VideoView& view = h.first_view();
  ASSERT_EQ(view.view_textures.size(), 2u);
  const fw::RgbaImage* images[2] = {};
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(view.view_textures[i] && view.view_textures[i]->texture);
    const ImTextureID id = static_cast<ImTextureID>(view.view_textures[i]->texture.get());
    images[i] = h.ui.textures().image(id);
    ASSERT_NE(images[i], nullptr);
    // The view of a 360 frame at the place's size, not the 784-pixel track.
    const ViewOutputSize size =
        view_output_size(h.window.display_size.width, h.window.display_size.height);
    EXPECT_EQ(static_cast<std::uint32_t>(images[i]->width), size.width);
    EXPECT_EQ(static_cast<std::uint32_t>(images[i]->height), size.height);
    EXPECT_GT(h.ui.count_vertices_with_texture(id), 0u);
  }
  EXPECT_NE(images[0]->pixels, images[1]->pixels);
  EXPECT_FALSE(h.window.gpu_view);
}

}  // namespace
}  // namespace vexo
