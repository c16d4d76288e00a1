/*
 * Draws one spectrogram lane per curve with the time cursor across them, and returns the time of a
 * click. rain_update runs first: for each curve it takes a finished job's answer, compares the
 * entry with the key now wanted and, if work is due, copies the input within the frame's budget
 * before computing it, inline for a short series and on a worker for a long one. Results enter an
 * entry only through rain_store, which also makes the texture. Painting just reads the entries, so
 * a lane keeps its former image while a new one is computed. Entry i belongs to curve i, which is
 * why the list is resized before the update.
 */
#include "plot_view/spectra/rainfall_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>
#include <utility>

#include "VexoFramework/color.h"
#include "VexoFramework/context.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "base/background_job.h"
#include "i18n/i18n.h"
#include "plot_model/spectra/rainfall_model.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/view_region.h"
#include "plot_view/spectra/rainfall_menus.h"
#include "plot_view/tables/histogram_view.h"

namespace vexo {

namespace {

using fw::Align;

constexpr fw::FontId kRainLabelFont{12.0f, fw::Family::Monospace};
constexpr fw::FontId kRainScaleFont{11.0f, fw::Family::Monospace};
constexpr ImU32 kRainGround = IM_COL32(16, 19, 25, 255);  // whatever the theme
// The delay asked for between frames while a job runs: about 20 looks a second when nothing else
// repaints.
constexpr double kRainPollSeconds = 0.05;

// The texture goes back to the backend that made it when the last holder drops it.
std::shared_ptr<void> rain_texture(fw::TextureBackend& backend, RainfallImage image) {
  const fw::RgbaImage rgba{image.width, image.height, std::move(image.pixels)};
  const ImTextureID id = backend.create(rgba, true);
  // The deleter keeps only the backend's address, so the backend must outlive every entry that
  // holds a texture.
  return std::shared_ptr<void>(id, [owner = &backend](void* texture) { owner->destroy(texture); });
}

// The entry takes what was computed for `key`: the new image replaces the old (freeing its
// texture), a failure leaves the entry without one.
void rain_store(RainfallCache& c, const RainfallKey& key, Result<RainfallPicture> result,
                fw::TextureBackend& backend) {
  // The key is recorded before the result is looked at, so a failed entry also says which input it
  // stands for.
  c.channel = key.channel;
  c.fft_length = key.fft_length;
  c.range_db = key.range_db;
  c.sample_count = key.sample_count;
  c.data_version = key.data_version;
  if (!result) {
    c.texture.reset();
    c.failed = true;
    c.sample_rate = 0.0;
    c.shown_seconds.reset();
    return;
  }
  RainfallPicture& p = *result;
  c.texture = rain_texture(backend, std::move(p.image));
  c.failed = false;
  c.sample_rate = p.sample_rate;
  c.first_time = p.first_time;
  c.last_time = p.last_time;
  c.shown_seconds = p.shown_seconds;
}

// A finished job's answer, unless a newer request superseded it.
void rain_take_answer(RainfallCache& c, fw::TextureBackend& backend) {
  if (!c.job.job) return;
  Received<Result<RainfallPicture>> got = c.job.job->try_receive();
  if (!got.value) {
    // The worker ended without an answer: the job is dropped and the entry keeps what it had.
    if (got.closed) c.job.job.reset();
    return;
  }
  c.job.job.reset();
  // A picture is kept only if it bears the entry's current number: one stamped 3 is dropped once
  // the counter stands at 4.
  if (got.value->ok() && (*got.value)->generation != c.job.generation) return;
  // Stored under the key the job was started with, which may no longer be the one wanted;
  // rain_update compares the two right afterwards.
  rain_store(c, c.pending, std::move(*got.value), backend);
}

// Starts the work for `key`; the job it replaces is stopped. A short series is computed here.
void rain_request(RainfallCache& c, const RainfallKey& key, RainfallInput input,
                  fw::TextureBackend& backend) {
  c.job.job.reset();
  // Up to and including this many samples, the result is ready within the current frame.
  if (input.values().size() <= kRainfallInlineSamples) {
    rain_store(c, key, rainfall_compute(input), backend);
    return;
  }
  // The number is raised before the start and copied into the job, so the worker never reads the
  // entry.
  const std::uint64_t generation = ++c.job.generation;
  c.pending = key;
  // The input is moved into the job, which therefore needs neither the session nor the curve on
  // its thread; the stop token is passed on to the computation.
  c.job.job = start_job<RainfallPicture>(
      [input = std::move(input), generation](std::stop_token stop) -> Result<RainfallPicture> {
        Result<RainfallPicture> r = rainfall_compute(input, stop);
        if (r) r->generation = generation;
        return r;
      });
}

void rain_update(PlotWindow& w, const Dataset& session, fw::TextureBackend& backend,
                 CopyBudget& budget) {
  const std::size_t fft = rainfall_fft_length(w.settings.rain.rain_nfft);
  const float range = rainfall_range_db(w.settings.rain.rain_db);
  std::vector<RainfallCache>& caches = w.view_caches.rain_caches;
  // The inputs are copied a share of the frame's budget at a time: a capped series is still
  // hundreds of MB.
  for (std::size_t i = 0; i < w.curves.size(); ++i) {
    RainfallCache& c = caches[i];
    // Taken before the key is checked, so that an answer which has just arrived isn't requested
    // again.
    rain_take_answer(c, backend);
    const RainfallKey key = rainfall_key(w.curves[i], session, fft, range);
    if (rainfall_step(c, key) != RainfallStep::Compute) {
      // Nothing to compute, so a copy begun for an earlier key is given up and its memory
      // released.
      c.staged.staging.reset();
      continue;
    }
    std::optional<RainfallInput> input =
        stage_rainfall_input(c.staged.staging, key, w.curves[i], session, fft, range, budget);
    // Empty until the whole input has been copied; an unfinished copy stays in the entry's staging
    // for the next frame.
    if (input) rain_request(c, key, std::move(*input), backend);
  }
  if (rainfall_jobs_running(caches)) fw::context().request_repaint(kRainPollSeconds);
}

// What the lanes share during one frame. The pointers are borrowed and must all be set before
// paint_rain_lane, which doesn't check them.
struct RainFrame {
  ImDrawList* painter = nullptr;
  ImRect rect;
  RainfallAxis axis;
  const Dataset* session = nullptr;
  const fw::Palette* palette = nullptr;  // the frame's
};

void paint_rain_lane(const RainFrame& f, const PlotCurve& curve, const RainfallCache& c,
                     RainfallLane lane, bool last) {
  const fw::Palette& pal = *f.palette;
  const ImU32 text = fw::to_im_u32(pal.plot_text);
  const float left = f.rect.Min.x, width = f.rect.GetWidth();
  if (c.texture) {
    // The image is placed by its own first and last times on the current axis. The axis is not
    // part of the key, so zooming moves these edges without a new computation.
    const float x0 = rainfall_time_x(c.first_time, f.axis, left, width);
    const float x1 = rainfall_time_x(c.last_time, f.axis, left, width);
    // Leaves 17 px at the top for the curve's name and 3 px at the bottom: a lane from 100 to 200
    // shows its image from 117 to 197.
    f.painter->AddImage(static_cast<ImTextureID>(c.texture.get()), {x0, lane.y0 + 17.0f},
                        {x1, lane.y1 - 3.0f});
    fw::paint_localized_text(f.painter, {left + 6.0f, lane.y0 + 18.0f}, {Align::Min, Align::Min},
                             rainfall_top_label(c.sample_rate), kRainScaleFont, text);
    fw::paint_localized_text(f.painter, {left + 6.0f, lane.y1 - 4.0f}, {Align::Min, Align::Max},
                             "0 Hz", kRainScaleFont, text);
  } else if (!c.busy()) {
    // Reached only with neither an image nor work under way; a lane still waiting for its first
    // image shows just its name.
    fw::paint_localized_text(
        f.painter, {f.rect.GetCenter().x, 0.5f * (lane.y0 + lane.y1)},
        {Align::Center, Align::Center},
        translate("Série trop courte / cadence inconnue", "Series too short / unknown rate"),
        kRainScaleFont, text);
  }
  fw::paint_localized_text(
      f.painter, {left + 6.0f, lane.y0 + 3.0f}, {Align::Min, Align::Min},
      rainfall_lane_label(*f.session, curve, c), kRainLabelFont,
      fw::to_im_u32({curve.color.r, curve.color.g, curve.color.b, curve.color.a}));
  if (!last)
    f.painter->AddLine({left, lane.y1}, {f.rect.Max.x, lane.y1}, fw::to_im_u32(pal.grid_minor),
                       1.0f);
}

}  // namespace

// Gives back the time clicked, or nothing when there was no click; moving the cursor is left to
// the caller.
std::optional<double> rainfall_plot(PlotWindow& w, const FrameContext& ctx, const Dataset& session,
                                    CopyBudget& copies) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return std::nullopt;
  std::vector<RainfallCache>& caches = w.view_caches.rain_caches;
  if (w.curves.empty()) {
    caches.clear();  // a list emptied elsewhere frees its images too
    drop_channels_hint();
    return std::nullopt;
  }
  std::optional<std::pair<double, double>> linked;
  if (const auto range = linked_range(w, ctx)) linked = std::pair{range->lo, range->hi};
  RainFrame f;
  f.axis = rainfall_time_axis(session, linked, w.settings.rain.rain_follow);
  f.session = &session;
  f.palette = &frame_palette(ctx);
  // Must come before rain_update and the painting, which index the list by curve. Added curves get
  // blank entries, and surplus ones go along with their textures.
  caches.resize(w.curves.size());
  rain_update(w, session, *fw::context().textures, copies);

  const ViewRegion region = take_view_region("rain_bg", w.id);
  f.painter = region.painter;
  f.rect = region.rect;
  // Lanes, images and cursor are all held within the view by this clip, popped before the popup is
  // drawn.
  f.painter->PushClipRect(f.rect.Min, f.rect.Max, true);
  f.painter->AddRectFilled(f.rect.Min, f.rect.Max, kRainGround);
  const std::size_t n = w.curves.size();
  for (std::size_t i = 0; i < n; ++i)
    paint_rain_lane(f, w.curves[i], caches[i],
                    rainfall_lane(f.rect.Min.y, f.rect.GetHeight(), i, n), i + 1 == n);
  const float cx = rainfall_cursor_x(ctx.cursor_s, f.axis, f.rect.Min.x, f.rect.GetWidth());
  f.painter->AddLine({cx, f.rect.Min.y}, {cx, f.rect.Max.y}, fw::to_im_u32(f.palette->cursor),
                     1.4f);
  f.painter->PopClipRect();

  std::optional<double> moved;
  if (region.clicked && ImGui::IsMousePosValid()) {
    moved = rainfall_click_time(ImGui::GetIO().MousePos.x, f.axis, f.rect.Min.x, f.rect.GetWidth());
    // Asks for another frame, in which a cursor moved by the caller can be shown.
    fw::context().request_repaint();
  }
  // The update has already run, so a setting changed in the popup reaches the images at the next
  // frame. Calibration requests go straight into the window.
  if (begin_view_popup("rain_bg", w.id, region.right_clicked)) {
    rainfall_plot_settings(w.curves, w.settings.rain.rain_nfft, w.settings.rain.rain_follow,
                           w.settings.rain.rain_db, caches, session, w.pending_calibration);
    end_view_popup();
  }
  return moved;
}

}  // namespace vexo
