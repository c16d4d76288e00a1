/*
 * Measures over windows of at least three seconds whether playback keeps up, and eases the load
 * when it does not. check_playback_speed follows the single player and, under Auto quality, hands
 * its verdict to adapt, which tries one downgrade and judges it at the next window.
 * check_place_stalls compares each place's clock with its pictures and can only ease the view.
 * Both keep their last sample in the window, so they must be called repeatedly while the video
 * plays.
 */
#include "video_model/adaptive_decoding.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace vexo {

namespace {

// Each step is judged over at least this long.
constexpr double kCheckWindowS = 3.0;
// Above this rate the shown pace is not judged, and adapt gives nothing back.
constexpr double kFastRate = 1.01;
constexpr float kSlowRatio = 0.85f;
constexpr double kSlowProgress = 0.8;
constexpr float kUsefulGain = 0.05f;
constexpr float kPaceBack = 0.97f;

double age_s(VideoInstant from, VideoInstant to) {
  return std::chrono::duration<double>(to - from).count();
}

// The largest cap a quality lets the adaptation give back; none lets it raise nothing.
std::optional<std::uint32_t> cap_ceiling(DecodeQuality quality) {
  switch (quality) {
    case DecodeQuality::Auto:
    case DecodeQuality::Max:
      return 4096;
    case DecodeQuality::Balanced:
      return 2048;
    case DecodeQuality::Smooth:
      break;
  }
  return std::nullopt;
}

// From 1024 the next cap is 2048, and from 2048 it is 4096. At 4096 it stays put, which raised_cap
// reads as no step left.
std::uint32_t step_up(std::uint32_t cap) {
  return cap < 2048 ? 2048 : 4096;
}

// The next cap up, when there is one within the quality's ceiling.
std::optional<std::uint32_t> raised_cap(const VideoWindow& w) {
  const auto ceiling = cap_ceiling(video_quality(w.settings));
  const std::uint32_t up = step_up(w.decode_cap);
  if (!ceiling || up <= w.decode_cap || up > *ceiling) return std::nullopt;
  return up;
}

// Recomputed from the state rather than stored by hand, so it must run after each change that
// gives quality back.
void update_eased(VideoWindow& w) {
  w.eased = w.half_rate || w.decode_cap < decode_cap_for(video_quality(w.settings));
}

// The shown pace against the wanted one, 1 when it cannot be told or the rate is fast.
float speed_ratio(const VideoWindow& w, double frame_rate) {
  // With a film at 30 a second, rate 1 and half rate on, 15 are expected: 12 shown give 0.8. The
  // negated test below also catches a NaN rate.
  if (w.rate > kFastRate) return 1.0f;
  double expected = frame_rate * w.rate;
  if (w.half_rate) expected /= 2.0;
  if (!(expected > 0)) return 1.0f;
  return static_cast<float>(std::min(static_cast<double>(w.shown_fps) / expected, 1.0));
}

void adapt(VideoWindow& w, float ratio, bool slow) {
  // Taking the step out of the window makes sure that each trial is judged once.
  const AdaptStep trial = std::exchange(w.adapt_step, AdaptStep{});
  if (trial.kind != AdaptStep::Kind::None) {
    // A step tried at 0.60 must reach 0.65 to stay. Otherwise it is undone, and adapt_done then
    // stops both further downgrades and raises from here.
    if (ratio < w.adapt_ratio + kUsefulGain) {
      undo_downgrade(w, trial);
      w.adapt_done = true;
    }
    return;
  }
  if (slow) {
    if (w.adapt_done) return;
    AdaptStep next;
    // One step per window, in this order: half rate, cap 2048, cap 1024, then nothing more.
    if (!w.half_rate) {
      next.kind = AdaptStep::Kind::HalfRate;
    } else if (w.decode_cap > 2048) {
      next = {AdaptStep::Kind::Cap, 2048};
    } else if (w.decode_cap > 1024) {
      next = {AdaptStep::Kind::Cap, 1024};
    } else {
      return;
    }
    ++w.downgrades;
    w.eased = true;
    // The pace before the step is kept as the reference for the next verdict.
    w.adapt_ratio = ratio;
    w.adapt_step = next;
    if (next.kind == AdaptStep::Kind::HalfRate) {
      w.half_rate = true;
    } else {
      set_decode_cap(w, next.cap);
    }
    return;
  }
  // raise_decode_cap does not lower the downgrade count, so once two downgrades have been kept, a
  // good pace gives nothing back here. This stops the picture swinging between two settings.
  if (ratio >= kPaceBack && w.eased && !w.adapt_done && w.downgrades <= 1 && w.rate <= kFastRate)
    raise_decode_cap(w);
}

}  // namespace

void check_playback_speed(VideoWindow& w, VideoInstant now) {
  if (!w.player || !w.player->current) {
    w.speed_check_since.reset();
    return;
  }
  // Copied out first, because adapt may reset the player through set_decode_cap.
  const double t = w.player->current->time_s;
  const double d = w.player->duration_s > 0 ? w.player->duration_s : w.duration_s.value_or(0.0);
  const double f = w.player->frame_rate;
  // In the last second the pictures run out, which would pass for slowness.
  if (d > 0 && t >= d - 1) {
    w.speed_check_since.reset();
    return;
  }
  // A clock that went back, after a seek or a loop, starts a new window.
  if (!w.speed_check_since || t < w.speed_check_clock_s) {
    w.speed_check_since = now;
    w.speed_check_clock_s = t;
    return;
  }
  const double e = age_s(*w.speed_check_since, now);
  if (e < kCheckWindowS) return;
  const float ratio = speed_ratio(w, f);
  // Either sign is enough. Over 3 s at rate 1, a picture time that advanced by less than 2.4 s is
  // slow, even when the frame rate is unknown and the ratio is therefore 1.
  const bool slow = ratio < kSlowRatio || t - w.speed_check_clock_s < kSlowProgress * e * w.rate;
  if (slow && w.spherical) ease_view_for_speed(w);
  if (video_quality(w.settings) == DecodeQuality::Auto) adapt(w, ratio, slow);
  w.speed_check_since = now;
  w.speed_check_clock_s = t;
}

void check_place_stalls(VideoWindow& w, VideoInstant now) {
  std::vector<PlaceProgress> progress;
  for (const VideoPlace& place : w.places) {
    if (place.player && place.player->current)
      progress.push_back({place.place_key, place.place_time_s, place.player->current->time_s});
  }
  if (progress.empty()) {
    w.places_progress.reset();
    return;
  }
  if (!w.places_progress || !w.places_sampled_at) {
    w.places_progress = std::move(progress);
    w.places_sampled_at = now;
    return;
  }
  const double e = age_s(*w.places_sampled_at, now);
  if (e < kCheckWindowS) return;
  for (const PlaceProgress& entry : progress) {
    const auto before =
        std::find_if(w.places_progress->begin(), w.places_progress->end(),
                     [&](const PlaceProgress& p) { return p.place_key == entry.place_key; });
    // A place that appeared since the last sample has nothing to be compared with yet.
    if (before == w.places_progress->end()) continue;
    const double dp = entry.place_time_s - before->place_time_s;
    const double df = entry.frame_time_s - before->frame_time_s;
    // The place's clock must really have run, and its picture must not have gone back. Over 3 s at
    // rate 1, a clock advancing 3 s with pictures advancing 2 s is a stall, since 2 is below 2.4.
    if (dp >= 0.5 * e * w.rate && df >= 0 && df < kSlowProgress * dp) {
      ease_view_for_speed(w);
      break;
    }
  }
  w.places_progress = std::move(progress);
  w.places_sampled_at = now;
}

void raise_decode_cap(VideoWindow& w) {
  // Gives back in the reverse order of the downgrades: size first, full rate once no larger cap is
  // allowed.
  if (const auto up = raised_cap(w)) {
    set_decode_cap(w, *up);
  } else {
    w.half_rate = false;
  }
  update_eased(w);
}

void undo_downgrade(VideoWindow& w, const AdaptStep& trial) {
  if (w.downgrades > 0) --w.downgrades;
  if (trial.kind == AdaptStep::Kind::Cap) {
    if (const auto up = raised_cap(w)) set_decode_cap(w, *up);
  } else if (trial.kind == AdaptStep::Kind::HalfRate) {
    w.half_rate = false;
  }
  update_eased(w);
}

void set_decode_cap(VideoWindow& w, std::uint32_t cap) {
  w.decode_cap = cap;
  // Without a player, the next check_playback_speed clears its sample, so reopening is not
  // measured as slowness.
  w.player.reset();
  w.opening.reset();
  for (VideoPlace& place : w.places) {
    place.player.reset();
    place.opening.reset();
  }
}

void ease_view_for_speed(VideoWindow& w) {
  const bool spherical =
      w.spherical || std::any_of(w.places.begin(), w.places.end(),
                                 [](const VideoPlace& p) { return p.source.spherical; });
  if (!spherical || w.user_view_choice) return;
  // Already locked and not levelled: nothing is left to ease.
  if (w.settings.angle_locked && !video_level(w.settings)) return;
  w.settings.angle_locked = true;
  if (video_level(w.settings)) {
    w.settings.level = false;
    drop_view_pictures(w);
  }
}

void drop_view_pictures(VideoWindow& w) {
  for (VideoView& view : w.views) {
    // NaN equals no frame time, so no picture can pass for up to date.
    view.view_frame_time_s = kNoTime;
    view.texture.reset();
    for (auto& picture : view.view_textures) picture.reset();
  }
}

}  // namespace vexo
