/*
 * Turns a curve's series into a coloured spectrogram image and places that image on screen. The
 * caller asks rainfall_step whether the cached picture still fits the present key; if it does not,
 * stage_rainfall_input gathers the samples over one or more calls and rainfall_compute turns the
 * finished input into a picture. Caches are only read here, so storing the picture, its key and
 * the job is left to the caller. The last functions are plain conversions between session time,
 * lanes and pixels, and the labels beside them.
 */
#include "plot_model/spectra/rainfall_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "analysis/heat_color.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/instruments/instrument_model.h"

namespace vexo {

namespace {

constexpr float kRainfallDefaultDb = 80.0f;
// Powers are raised to this before the logarithm, since log10 of 0 is minus infinity.
constexpr float kRainfallPowerFloor = 1e-30f;
constexpr double kRainfallMinSpan = 0x1p-52;

// The texture takes straight alpha; the heat ramp gives premultiplied colours.
std::uint8_t rainfall_straight(std::uint8_t v, std::uint8_t a) {
  // A fully transparent pixel has no colour to recover, and the division below needs a non-zero
  // alpha.
  if (a == 0) return 0;
  // Adding half of alpha rounds to nearest: a value of 64 at alpha 128 gives 16384 / 128 = 128. A
  // channel greater than its alpha would pass 255 and is capped on the next line.
  const unsigned x = (static_cast<unsigned>(v) * 255u + a / 2u) / a;
  return static_cast<std::uint8_t>(std::min(x, 255u));
}

}  // namespace

std::size_t rainfall_fft_length(std::uint64_t requested) {
  if (requested < 2) return kRainfallMinFft;
  // The loop also stops at the maximum. Without that bound a request above 2^63 would shift p out
  // to 0 and never end. 300 gives 512, and 5000 stops at 4096.
  std::uint64_t p = 1;
  while (p < requested && p < kRainfallMaxFft) p <<= 1;
  return std::clamp<std::size_t>(p, kRainfallMinFft, kRainfallMaxFft);
}

float rainfall_range_db(float stored) {
  // std::clamp hands a NaN back unchanged, so it is caught first. Infinities are clamped like
  // other values.
  if (std::isnan(stored)) return kRainfallDefaultDb;
  return std::clamp(stored, kRainfallMinDb, kRainfallMaxDb);
}

// Comparing the range by its bits lets a NaN match itself, where == would make the image look out
// of date on every frame. The addresses of the samples are not part of this key; the staging
// checks them separately.
bool RainfallKey::operator==(const RainfallKey& other) const {
  return channel == other.channel && fft_length == other.fft_length &&
         std::bit_cast<std::uint32_t>(range_db) == std::bit_cast<std::uint32_t>(other.range_db) &&
         sample_count == other.sample_count && data_version == other.data_version;
}

RainfallKey rainfall_key(const PlotCurve& curve, const Dataset& session, std::size_t fft_length,
                         float range_db) {
  return {curve.channel, fft_length, range_db, curve_samples(curve, session).values.size(),
          curve.data_version};
}

float rainfall_top_db(const SpectrogramData& data) {
  // Starting at the floor covers empty and all-zero data. A NaN cell never replaces the maximum,
  // because the comparison with it is false.
  float top = kRainfallPowerFloor;
  for (const std::vector<float>& column : data.columns)
    for (const float v : column) top = std::max(top, v);
  return 10.0f * std::log10(top);
}

RainfallImage rainfall_image(const SpectrogramData& data, float range_db) {
  RainfallImage image;
  if (data.columns.empty()) return image;
  const std::size_t width = data.columns.size();
  const std::size_t height = data.columns.front().size();
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // Zero bytes are transparent pixels, which remain wherever a column is shorter than the first
  // one, whose length sets the height.
  image.pixels.assign(width * height * 4, 0);
  const float top = rainfall_top_db(data);
  // Levels are relative to the strongest cell of this image. With a top of -20 dB and a range of
  // 80 the floor is -100, so a cell at -60 dB gets the colour for 0.5. The range must not be 0,
  // which rainfall_range_db ensures with its minimum of 20.
  const float floor = top - range_db;
  for (std::size_t c = 0; c < width; ++c) {
    const std::vector<float>& column = data.columns[c];
    for (std::size_t bin = 0; bin < height && bin < column.size(); ++bin) {
      const float level = 10.0f * std::log10(std::max(column[bin], kRainfallPowerFloor));
      const PremulRgba colour = heat_color((level - floor) / range_db);
      // Bin k (1 … n/2, stored at k − 1) goes on row n/2 − k: half the rate on the top row.
      std::uint8_t* px = &image.pixels[((height - 1 - bin) * width + c) * 4];
      px[0] = rainfall_straight(colour.r, colour.a);
      px[1] = rainfall_straight(colour.g, colour.a);
      px[2] = rainfall_straight(colour.b, colour.a);
      px[3] = colour.a;
    }
  }
  return image;
}

// Shared values come back as the whole list even when the cap shortened the stamps, so the two
// series may differ in length.
std::span<const double> RainfallInput::values() const {
  if (shared_values) return shared_values->values;
  return own_values;
}

namespace {

// An input without its copies, and the spans they are copied from (the values' span also
// when they are shared: it tells a replaced list).
struct RainfallPlan {
  RainfallInput input;
  std::span<const double> times;
  std::span<const double> values;
};

// Does the costly part of preparing an input, finding the rate and the cut, but copies no sample.
// A channel outside the session leaves the rate at 0.
RainfallPlan rainfall_plan(const PlotCurve& curve, const Dataset& session, std::size_t fft_length,
                           float range_db) {
  RainfallPlan plan;
  RainfallInput& in = plan.input;
  in.fft_length = fft_length;
  in.range_db = range_db;
  if (curve.channel < session.channels.size())
    in.rate = channel_sample_rate(session, session.channels[curve.channel]);
  const CurveSamples s = curve_samples(curve, session);
  const std::size_t n = std::min(s.times.size(), s.values.size());
  std::size_t end = n;
  if (const auto cut = uniform_cut_time(s.times.first(n), in.rate)) {
    // The last uniform sample interpolates between the stamps either side of the cut; one more
    // stamp keeps the copied span's length in samples from rounding below the cap.
    const auto past = std::upper_bound(s.times.begin(), s.times.begin() + n, *cut);
    // With stamps 0, 1, … 9 and a cut at 4.5, five stamps lie at or before the cut, so seven are
    // used: 0 to 6.
    end = std::min(n, static_cast<std::size_t>(past - s.times.begin()) + 2);
    in.shown_seconds = *cut - s.times.front();
  }
  plan.times = s.times.first(end);
  plan.values = s.values.first(end);
  // Sharing requires the samples to begin where the displayed list begins, because RainfallInput
  // keeps no offset.
  if (curve.display_values && s.values.data() == curve.display_values->values.data()) {
    in.shared_values = curve.display_values;
  }
  return plan;
}

}  // namespace

RainfallInput rainfall_input(const PlotCurve& curve, const Dataset& session, std::size_t fft_length,
                             float range_db) {
  std::optional<RainfallStaging> staging;
  // The largest possible budget lets the copies finish in a single call; the result is
  // dereferenced below on that ground.
  CopyBudget all{std::numeric_limits<std::size_t>::max()};
  return std::move(*stage_rainfall_input(staging,
                                         rainfall_key(curve, session, fft_length, range_db), curve,
                                         session, fft_length, range_db, all));
}

std::optional<RainfallInput> stage_rainfall_input(std::optional<RainfallStaging>& staging,
                                                  const RainfallKey& key, const PlotCurve& curve,
                                                  const Dataset& session, std::size_t fft_length,
                                                  float range_db, CopyBudget& budget) {
  // The rate and the cut scan the series: found once, at the start; each later call only
  // checks that the series it reads from is still there.
  const CurveSamples s = curve_samples(curve, session);
  const SeriesAddress times = SeriesAddress::of(s.times);
  const SeriesAddress values = SeriesAddress::of(s.values);
  // The staged spans point into the series itself, so a replaced list must restart the copy even
  // under an equal key; going on would read through the old addresses.
  if (!staging || !(staging->key == key) || staging->times_from != times ||
      staging->values_from != values) {
    RainfallPlan plan = rainfall_plan(curve, session, fft_length, range_db);
    staging = RainfallStaging{key, times, values, plan.times, plan.values, std::move(plan.input)};
  }
  RainfallInput& in = staging->input;
  // Running out of budget keeps the staging, and the next call resumes from what is already
  // copied.
  if (!copy_within_budget(in.times, staging->times, budget)) return std::nullopt;
  if (!in.shared_values && !copy_within_budget(in.own_values, staging->values, budget))
    return std::nullopt;
  // The input lives inside the staging, so it has to be moved out before the reset.
  RainfallInput whole = std::move(in);
  staging.reset();
  return whole;
}

Result<RainfallPicture> rainfall_compute(const RainfallInput& input, std::stop_token stop) {
  // The stop token is handed on to the spectrogram, so a superseded job can end early; having no
  // columns is reported as an error just like having no data.
  const auto data = spectrogram(input.times, input.values(), input.rate,
                                static_cast<std::int64_t>(input.fft_length), kRainfallMaxColumns,
                                PsdWindow::Hann, stop);
  if (!data || data->columns.empty())
    return Err(std::string(
        translate("Série trop courte / cadence inconnue", "Series too short / unknown rate")));
  RainfallPicture picture;
  picture.image = rainfall_image(*data, input.range_db);
  picture.sample_rate = data->rate;
  picture.first_time = data->first_time;
  picture.last_time = data->last_time;
  picture.shown_seconds = input.shown_seconds;
  return picture;
}

RainfallKey RainfallCache::key() const {
  return {channel, fft_length, range_db, sample_count, data_version};
}

// While a job runs, its pending key decides, since key() describes the picture on screen; a
// different key asks for a new computation. A failed key is kept like a finished one, so a series
// that is too short is not tried every frame. An entry that is only copying its input gets no
// Wait: it is asked to Compute again, which moves the copy on.
RainfallStep rainfall_step(const RainfallCache& cache, const RainfallKey& present) {
  if (cache.job_running())
    return cache.pending == present ? RainfallStep::Wait : RainfallStep::Compute;
  if ((cache.texture || cache.failed) && cache.key() == present) return RainfallStep::Keep;
  return RainfallStep::Compute;
}

bool rainfall_jobs_running(const std::vector<RainfallCache>& caches) {
  // Counts entries still copying their input too, since their job has yet to start.
  return std::any_of(caches.begin(), caches.end(), [](const RainfallCache& c) { return c.busy(); });
}

double RainfallAxis::span() const {
  // The lower bound keeps rainfall_time_x from dividing by zero on an axis whose ends coincide.
  return std::max(t1 - t0, kRainfallMinSpan);
}

RainfallAxis rainfall_time_axis(const Dataset& session,
                                std::optional<std::pair<double, double>> linked, bool follow) {
  RainfallAxis axis;
  if (session.time.size() >= 2 && session.time.back() > session.time.front())
    axis = {session.time.front(), session.time.back()};
  // A linked period that is empty or reversed is ignored, leaving the session's axis or the
  // default.
  if (follow && linked && linked->second > linked->first) axis = {linked->first, linked->second};
  return axis;
}

RainfallLane rainfall_lane(float top, float height, std::size_t index, std::size_t count) {
  // Counting at least one lane avoids a division by zero. A rectangle at 10 with height 90 and
  // three lanes puts lane 1 from 40 to 70.
  const float h = height / static_cast<float>(std::max<std::size_t>(count, 1));
  const float y0 = top + static_cast<float>(index) * h;
  return {y0, y0 + h};
}

float rainfall_time_x(double t, const RainfallAxis& axis, float left, float width) {
  // The arithmetic stays in double until the offset is in pixels, because float would lose
  // precision on large session times. Times outside the axis are not held back. On an axis of 10
  // to 20 drawn from 100 over 400 pixels, 15 falls at 300.
  return left + static_cast<float>((t - axis.t0) / axis.span() * static_cast<double>(width));
}

float rainfall_cursor_x(double cursor, const RainfallAxis& axis, float left, float width) {
  // std::clamp would keep a NaN cursor; it stands at the left edge instead.
  const double t = std::isnan(cursor) ? axis.t0 : std::clamp(cursor, axis.t0, axis.t1);
  return rainfall_time_x(t, axis, left, width);
}

double rainfall_click_time(float x, const RainfallAxis& axis, float left, float width) {
  // The inverse of rainfall_time_x, limited to the rectangle: x = 300 in that same rectangle gives
  // 0.5 and so 15. A width under one pixel counts as one, which avoids dividing by zero.
  const double f = std::clamp(
      static_cast<double>(x - left) / std::max(static_cast<double>(width), 1.0), 0.0, 1.0);
  return axis.t0 + f * axis.span();
}

std::string rainfall_top_label(double rate) {
  // Written as a negation so that a NaN rate gives an empty label too. A rate of 100 reads 50 Hz,
  // and 1.5 reads 0.75 Hz.
  if (!(rate > 0.0)) return {};
  const double top = rate / 2.0;
  return top >= 1.0 ? fmt::format("{:.0f} Hz", top) : fmt::format("{:.2f} Hz", top);
}

std::string rainfall_lane_label(const Dataset& session, const PlotCurve& curve,
                                const RainfallCache& cache) {
  std::string label = curve_label(session, curve);
  // The span is added only when there is an image for it to describe. From 10 s up it has no
  // decimals: 12.34 reads 12, and 3.5 reads 3.50.
  if (!cache.texture || !cache.shown_seconds) return label;
  const double s = *cache.shown_seconds;
  const std::string seconds = s >= 10.0 ? fmt::format("{:.0f}", s) : fmt::format("{:.2f}", s);
  return label + translate(" — premières ", " — first ") + seconds + " s";
}

}  // namespace vexo
