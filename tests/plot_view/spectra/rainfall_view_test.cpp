// The spectrogram view in headless frames: the hint of an empty window, the lanes' images
// once their jobs end (the last image kept while a new one is computed), a lane that cannot
// be computed, the cursor line and clicks, the right-click menu's FFT length, range, follow
// and removal, and every texture freed with its entry.

#include "plot_view/spectra/rainfall_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_model/spectra/rainfall_model.h"
#include "plot_view/common/plot_host.h"
#include "plot_view/plot_testing.h"
#include "plot_view/time_window_fixture.h"
#include "testing/headless_frame.h"
#include "testing/plot_window_cursor.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::IdPart;

constexpr std::size_t kRainViewSamples = 200'000;  // long enough for a worker

// 200 s at 1 kHz: two tones (long, computed on a worker), a short channel on its own three
// stamps (no spectrogram) and a small one computed in the frame.
Dataset rain_view_session() {
  std::vector<double> a(kRainViewSamples), b(kRainViewSamples);
  for (std::size_t i = 0; i < kRainViewSamples; ++i) {
    a[i] = std::sin(0.2 * static_cast<double>(i));
    b[i] = std::cos(1.3 * static_cast<double>(i)) * 4.0;
  }
  Dataset ds =
      testing::session_of(kRainViewSamples, 0.001, {{"a", a}, {"b", b}, {"short", {1, 2, 3}}});
  ds.channels[2].time = Samples{0.0, 1.0, 2.0};
  std::vector<double> small(5000);
  for (std::size_t i = 0; i < small.size(); ++i) small[i] = std::sin(0.7 * static_cast<double>(i));
  Channel ch;
  ch.name = "small";
  ch.values = to_samples(small);
  ch.time = to_samples(testing::ramp(small.size(), 0.04));
  ds.channels.push_back(std::move(ch));
  return ds;
}

struct RainViewHost : testing::HeadlessFrame {
  Dataset ds = rain_view_session();
  PlotWindow w = new_plot_window(5, "rain", {}, YLayoutLanes{});
  double cursor = 50.0;
  FrameContext ctx;
  void view() override {
    CopyBudget frame;
    testing::take_moved(cursor, rainfall_plot(w, testing::at_cursor(ctx, cursor), ds, frame));
  }

  RainViewHost() : HeadlessFrame(testing::HostWindow{.name = "rain_host"}) {
    w.kind = PlotKind::Rainfall;
  }
  void drop(std::size_t channel) { add_dropped_channel(w, ds, channel); }
  std::vector<RainfallCache>& caches() { return w.view_caches.rain_caches; }
  // Frames until no job runs: the test hook for work done off the UI thread.
  void settle() {
    ui.frame(body);
    for (int i = 0; i < 30000 && rainfall_jobs_running(caches()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ui.frame(body);
    }
    ASSERT_FALSE(rainfall_jobs_running(caches()));
    ui.frame(body);
  }
  ImTextureID texture(std::size_t curve) {
    return static_cast<ImTextureID>(caches().at(curve).texture.get());
  }
  // The corners of the image drawn with a texture.
  ImRect image_rect(ImTextureID tex) const {
    ImRect r{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const auto& cmd : ui.draws())
      if (cmd.texture == tex)
        for (const ImDrawVert& v : cmd.vertices) r.Add(v.pos);
    return r;
  }
  RainfallLane lane(std::size_t i) const {
    return rainfall_lane(area.Min.y, area.GetHeight(), i, w.curves.size());
  }
  ImRect lane_rect(std::size_t i) const { return {area.Min.x, lane(i).y0, area.Max.x, lane(i).y1}; }

  // A point on an item, searched row by row from `skip` below the menu's top down. The
  // settings menu has submenus at both ends, each of which takes the hover once open: the
  // search for a plain row starts below the FFT length's.
  std::optional<ImVec2> find(std::size_t depth, const std::vector<IdPart>& path,
                             float skip = 3.0f) {
    return HeadlessFrame::find(
        depth, path,
        {.from = testing::ItemSearch::From::Top, .insets = {12.0f, 24.0f, 48.0f}, .skip = skip});
  }
  // Below the title and the FFT length rows of the settings menu.
  float below_fft_row() const {
    return GImGui->Style.WindowPadding.y +
           2.0f * (ImGui::GetTextLineHeight() + GImGui->Style.ItemSpacing.y) + 2.0f;
  }
  bool enter_from_top(const std::vector<IdPart>& path) {
    if (!find(0, path)) return false;
    ui.frames(2, body);
    return level(1) != nullptr;
  }
  bool click(std::size_t depth, const std::vector<IdPart>& path, float skip = 3.0f) {
    return click_at(find(depth, path, skip));
  }
};

ImU32 rain_view_u32(const fw::Color& c) {
  return fw::to_im_u32(c);
}
ImU32 rain_view_curve_u32(CurveColor c) {
  return fw::to_im_u32({c.r, c.g, c.b, c.a});
}

TEST(RainfallView, EmptyWindowShowsTheDropHint) {
  RainViewHost h;
  h.ui.frames(2, h.body);
  const ImU32 text = ImGui::ColorConvertFloat4ToU32(GImGui->Style.Colors[ImGuiCol_Text]);
  const auto hint = h.glyphs(text);
  ASSERT_GT(hint.count, 0u);
  EXPECT_NEAR(hint.bounds.GetCenter().x, h.area.GetCenter().x, 2.0f);
  EXPECT_NEAR(hint.bounds.GetCenter().y, h.area.GetCenter().y, 3.0f);
  EXPECT_EQ(h.ui.count_vertices(IM_COL32(16, 19, 25, 255)), 0u);
}

// Each long curve's image is computed on a worker; once it arrives the lane shows it between
// y0 + 17 and y1 − 3, spanning its first to last column time, with the frequency labels and
// the curve's name, on the fixed dark ground, lanes split by one line.
TEST(RainfallView, LanesShowTheirImagesOnceTheJobsEnd) {
  RainViewHost h;
  h.drop(0);
  h.drop(1);
  h.ui.frame(h.body);
  EXPECT_TRUE(rainfall_jobs_running(h.caches()));
  EXPECT_FALSE(h.caches()[0].texture);
  // While the first image is computed the lane says nothing of a failure.
  const ImU32 text = rain_view_u32(fw::current_palette().plot_text);
  EXPECT_EQ(h.glyphs(text).count, 0u);
  h.settle();

  ASSERT_EQ(h.caches().size(), 2u);
  EXPECT_EQ(h.ui.textures().live_count(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const RainfallCache& c = h.caches()[i];
    ASSERT_TRUE(c.texture) << i;
    EXPECT_EQ(c.fft_length, 256u);
    EXPECT_EQ(c.range_db, 80.0f);
    EXPECT_EQ(c.sample_count, kRainViewSamples);
    EXPECT_NEAR(c.sample_rate, 1000.0, 1e-6);
    const fw::RgbaImage* image = h.ui.textures().image(h.texture(i));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->height, 128);
    EXPECT_EQ(image->width, 1561);  // hop of half a window over 200,000 samples
    const ImRect drawn = h.image_rect(h.texture(i));
    EXPECT_NEAR(drawn.Min.y, h.lane(i).y0 + 17.0f, 0.01f);
    EXPECT_NEAR(drawn.Max.y, h.lane(i).y1 - 3.0f, 0.01f);
    const RainfallAxis axis{0.0, 199.999};
    EXPECT_NEAR(drawn.Min.x, rainfall_time_x(c.first_time, axis, h.area.Min.x, h.area.GetWidth()),
                0.01f);
    EXPECT_NEAR(drawn.Max.x, rainfall_time_x(c.last_time, axis, h.area.Min.x, h.area.GetWidth()),
                0.01f);
    // "500 Hz" at the lane's top, "0 Hz" at its bottom, the name above them.
    const auto labels = h.glyphs(text, h.lane_rect(i));
    EXPECT_NEAR(labels.bounds.Min.y, h.lane(i).y0 + 18.0f, 3.0f);
    EXPECT_NEAR(labels.bounds.Max.y, h.lane(i).y1 - 4.0f, 3.0f);
    EXPECT_NEAR(labels.bounds.Min.x, h.area.Min.x + 6.0f, 2.0f);
    const auto name = h.glyphs(rain_view_curve_u32(h.w.curves[i].color), h.lane_rect(i));
    ASSERT_GT(name.count, 0u);
    EXPECT_GE(name.bounds.Min.y, h.lane(i).y0 + 3.0f);
    EXPECT_LT(name.bounds.Max.y, h.lane(i).y0 + 18.0f);
  }
  EXPECT_GT(h.ui.count_vertices(IM_COL32(16, 19, 25, 255)), 0u);
  const auto split = h.shapes(rain_view_u32(fw::current_palette().grid_minor));
  ASSERT_GT(split.count, 0u);
  EXPECT_NEAR(split.bounds.GetCenter().y, h.lane(0).y1 + 0.5f, 1.0f);  // ImGui's half-pixel offset

  // A third curve: three lanes of a third, two lines between them.
  h.drop(3);
  h.settle();
  const auto two = h.shapes(rain_view_u32(fw::current_palette().grid_minor));
  EXPECT_NEAR(two.bounds.Min.y, h.lane(0).y1 - 1.0f, 1.0f);
  EXPECT_NEAR(two.bounds.Max.y, h.lane(1).y1 + 2.0f, 1.0f);
  EXPECT_NEAR(h.lane(0).y1 - h.lane(0).y0, h.area.GetHeight() / 3.0f, 0.01f);
}

// A change of range starts a new job; the old image stays on screen until the new one
// replaces it, and its texture is freed then. Moving the axis only moves the images.
TEST(RainfallView, LastImageStaysWhileANewOneIsComputed) {
  RainViewHost h;
  h.drop(0);
  h.settle();
  const ImTextureID first = h.texture(0);
  const ImRect whole = h.image_rect(first);

  h.w.settings.rain.rain_db = 60.0f;
  h.ui.frame(h.body);
  EXPECT_TRUE(rainfall_jobs_running(h.caches()));
  EXPECT_GT(h.ui.count_vertices_with_texture(first), 0u);
  h.settle();
  EXPECT_NE(h.texture(0), first);
  EXPECT_EQ(h.caches()[0].range_db, 60.0f);
  EXPECT_EQ(h.ui.textures().image(first), nullptr);
  EXPECT_EQ(h.ui.textures().live_count(), 1u);

  // A stored range outside 20 … 140 is used clamped and left as it is.
  h.w.settings.rain.rain_db = 5.0f;
  h.settle();
  EXPECT_EQ(h.caches()[0].range_db, 20.0f);
  EXPECT_EQ(h.w.settings.rain.rain_db, 5.0f);

  // Following a zoom on the first half doubles the image's width on screen; no job runs.
  const ImTextureID shown = h.texture(0);
  h.ctx.shared_range = XRange{0.0, 199.999 / 2.0};
  h.ui.frame(h.body);
  EXPECT_FALSE(rainfall_jobs_running(h.caches()));
  EXPECT_EQ(h.texture(0), shown);
  EXPECT_NEAR(h.image_rect(shown).GetWidth(), 2.0f * whole.GetWidth(), 0.1f);
  h.w.settings.rain.rain_follow = false;
  h.ui.frame(h.body);
  EXPECT_NEAR(h.image_rect(shown).GetWidth(), whole.GetWidth(), 0.1f);
}

// A curve whose series cannot give a spectrogram keeps its lane with the message and its
// name; the other lane is unaffected. The failure is not retried every frame.
TEST(RainfallView, FailingLaneSaysSoAndOthersDraw) {
  RainViewHost h;
  ScopedLang en(Lang::En);
  h.drop(2);
  h.drop(3);
  h.settle();
  ASSERT_EQ(h.caches().size(), 2u);
  EXPECT_FALSE(h.caches()[0].texture);
  EXPECT_TRUE(h.caches()[0].failed);
  EXPECT_TRUE(h.caches()[1].texture);
  const ImU32 text = rain_view_u32(fw::current_palette().plot_text);
  const auto message = h.glyphs(text, h.lane_rect(0));
  ASSERT_GT(message.count, 0u);
  EXPECT_NEAR(message.bounds.GetCenter().x, h.area.GetCenter().x, 2.0f);
  EXPECT_NEAR(message.bounds.GetCenter().y, 0.5f * (h.lane(0).y0 + h.lane(0).y1), 3.0f);
  EXPECT_GT(message.bounds.GetWidth(), 150.0f);  // "Series too short / unknown rate"
  EXPECT_GT(h.glyphs(rain_view_curve_u32(h.w.curves[0].color), h.lane_rect(0)).count, 0u);
  h.ui.frame(h.body);
  EXPECT_FALSE(rainfall_jobs_running(h.caches()));
}

// The cursor line stands at the cursor's time, held within the axis; a click moves the cursor
// to the time under the pointer, the left edge giving t0 and the right one t1.
TEST(RainfallView, CursorLineAndClicks) {
  RainViewHost h;
  h.drop(3);  // small: computed in the frame
  const ImU32 cursor = rain_view_u32(fw::current_palette().cursor);
  const auto line_x = [&] { return h.shapes(cursor).bounds.GetCenter().x; };
  h.ui.frames(2, h.body);
  const float left = h.area.Min.x, width = h.area.GetWidth();
  const double t1 = 199.999;
  EXPECT_NEAR(line_x(), left + static_cast<float>(50.0 / t1) * width, 1.0f);
  EXPECT_NEAR(h.shapes(cursor).bounds.GetHeight(), h.area.GetHeight(), 2.0f);
  h.cursor = -20.0;
  h.ui.frame(h.body);
  EXPECT_NEAR(line_x(), left, 1.0f);

  h.ui.click({left + 0.25f * width, h.area.GetCenter().y}, h.body);
  EXPECT_NEAR(h.cursor, 0.25 * t1, t1 / width);
  h.ui.click({left, h.area.GetCenter().y}, h.body);
  EXPECT_DOUBLE_EQ(h.cursor, 0.0);
  // The pointer stands on whole pixels: the last one inside the view is a pixel short of t1.
  h.ui.click({h.area.Max.x - 1.0f, h.area.GetCenter().y}, h.body);
  EXPECT_NEAR(h.cursor, t1 - t1 / width, 1e-6 * t1);
  h.ui.frame(h.body);
  EXPECT_NEAR(line_x(), h.area.Max.x, 1.0f);
  // A right click opens the menu and leaves the cursor.
  const double before = h.cursor;
  h.open_menu();
  EXPECT_TRUE(h.menu_open());
  EXPECT_EQ(h.cursor, before);
}

// The menu's rows: the FFT length submenu stores its choice and closes the menu, the range
// field drags within 20 … 140 dB, the checkbox follows or not.
TEST(RainfallMenu, FftLengthRangeAndFollow) {
  RainViewHost h;
  h.drop(3);
  h.ui.frames(2, h.body);
  h.open_menu();
  ASSERT_TRUE(h.menu_open());
  EXPECT_EQ(GImGui->OpenPopupStack[0].PopupId,
            ImHashStr("rain_bg5_menu", 0, GImGui->OpenPopupStack[0].OpenParentId));

  ASSERT_TRUE(h.click(0, {"Suivre le zoom des fenêtres temps"}, h.below_fft_row()));
  EXPECT_FALSE(h.w.settings.rain.rain_follow);
  EXPECT_TRUE(h.menu_open());

  const auto follow_row = h.find(0, {"Suivre le zoom des fenêtres temps"}, h.below_fft_row());
  ASSERT_TRUE(follow_row);
  const ImGuiID field_id = testing::window_item_id(h.level(0), {"rain_db"});
  std::optional<ImVec2> field;
  for (float dy = 12.0f; dy <= 32.0f && !field; dy += 5.0f)
    field = testing::point_on_item_rightwards(
        h.ui, h.body, field_id, {h.level(0)->Rect().Min.x + 30.0f, follow_row->y - dy},
        h.level(0)->Rect().Max.x, 6.0f);
  ASSERT_TRUE(field);
  h.ui.mouse_down(0);
  h.ui.frame(h.body);
  h.ui.mouse_move({field->x + 200.0f, field->y});
  h.ui.frame(h.body);
  h.ui.mouse_up(0);
  h.ui.frame(h.body);
  EXPECT_EQ(h.w.settings.rain.rain_db, 140.0f);  // dragged far right: held at the top of the range

  ASSERT_TRUE(h.enter_from_top({"###rain_fft"}));
  ASSERT_TRUE(h.click(1, {"512"}));
  EXPECT_EQ(h.w.settings.rain.rain_nfft, 512u);
  EXPECT_FALSE(h.menu_open());
  h.ui.frame(h.body);
  EXPECT_EQ(h.caches()[0].fft_length, 512u);
  EXPECT_EQ(h.caches()[0].range_db, 140.0f);
  EXPECT_EQ(h.ui.textures().image(h.texture(0))->height, 256);
}

// "Supprimer" removes the curve and drops every entry with its texture; the next frames
// rebuild the remaining image. Emptying the list elsewhere frees the images too.
TEST(RainfallMenu, RemovalFreesEveryTexture) {
  RainViewHost h;
  h.drop(0);
  h.drop(3);
  h.settle();
  ASSERT_EQ(h.ui.textures().live_count(), 2u);
  const ImTextureID long_image = h.texture(0), small_image = h.texture(1);
  h.open_menu();
  ASSERT_TRUE(h.enter(0, {0, "###rain_curve"}));
  const auto remove = h.find(1, {"Supprimer"});
  ASSERT_TRUE(remove);
  // The submenu's icons are textures too: count from here.
  const std::size_t before = h.ui.textures().live_count();
  h.ui.click(*remove, h.body);
  ASSERT_EQ(h.w.curves.size(), 1u);
  EXPECT_EQ(h.w.curves[0].channel, 3u);
  EXPECT_TRUE(h.caches().empty());
  EXPECT_EQ(h.ui.textures().image(long_image), nullptr);
  EXPECT_EQ(h.ui.textures().image(small_image), nullptr);
  EXPECT_EQ(h.ui.textures().live_count(), before - 2);
  h.ui.frame(h.body);
  ASSERT_EQ(h.caches().size(), 1u);
  ASSERT_TRUE(h.caches()[0].texture);  // the small curve, rebuilt in the frame
  EXPECT_EQ(h.ui.textures().live_count(), before - 1);

  const ImTextureID rebuilt = h.texture(0);
  h.w.curves.clear();
  h.ui.frame(h.body);
  EXPECT_EQ(h.ui.textures().image(rebuilt), nullptr);
  EXPECT_EQ(h.ui.textures().live_count(), before - 2);
}

// The linearization submenu of a curve hands its request to the window.
TEST(RainfallMenu, LinearizationRequestReachesTheWindow) {
  RainViewHost h;
  h.ds.channels[3].cal = ChannelCal{2.0, 0.0, "g"};
  h.drop(3);
  h.ui.frames(2, h.body);
  h.open_menu();
  ASSERT_TRUE(h.enter(0, {0, "###rain_curve"}));
  ASSERT_TRUE(h.enter(1, {"channel_calibration", "Linéarisation ✔"}));
  ASSERT_TRUE(h.click(2, {"Remettre en brut"}));
  EXPECT_EQ(h.w.pending_calibration, (CalibrationRequest{3, std::nullopt}));
}

// Through the window host: a Rainfall window without curves keeps no entries, and draws the
// lane of the channel it was given.
TEST(RainfallView, DrawnByTheWindowHost) {
  ScopedLang lang(Lang::En);
  testing::TimeWindows t(rain_view_session());
  PlotWindow& w = t.add({}, {20, 20});
  w.kind = PlotKind::Rainfall;
  t.frames(2);
  EXPECT_TRUE(w.view_caches.rain_caches.empty());
  add_dropped_channel(w, t.data, 3);
  t.frames(2);
  ASSERT_EQ(w.view_caches.rain_caches.size(), 1u);
  ASSERT_TRUE(w.view_caches.rain_caches[0].texture);
  EXPECT_GT(t.ui.count_vertices_with_texture(
                static_cast<ImTextureID>(w.view_caches.rain_caches[0].texture.get())),
            0u);
}

}  // namespace
}  // namespace vexo
