#include "video_model/video_window_update.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "base/platform.h"
#include "base/thread_retirement.h"
#include "i18n/i18n.h"
#include "video_model/adaptive_decoding.h"
#include "video_model/place_grid.h"
#include "video_model/track_need.h"
#include "video_model/video_clocks.h"
#include "video_model/video_sidecar.h"
#include "video_monitor/video_monitor.h"
#include "video_player/lrv_proxy.h"
#include "video_player/open_video.h"

namespace vexo {

namespace {

// Another writer of the cursor is told apart from our own write by more than this.
constexpr double kCursorMoved = 1e-9;
constexpr auto kSidecarSettle = std::chrono::milliseconds(1500);
constexpr auto kSidecarRecheck = std::chrono::milliseconds(500);
constexpr double kAverageCutoffMs = 500.0;
// The sound plays at speed 1 only; this much away from it counts as another speed.
constexpr double kNormalRateSlack = 1e-6;

double seconds_between(VideoInstant from, VideoInstant to) {
  return std::chrono::duration<double>(to - from).count();
}

// The averages start from their first value; a zero average counts as none yet.
float moving_average(float average, float value) {
  return average == 0.0f ? value : 0.9f * average + 0.1f * value;
}

// The opening's inputs, each owned by the thread that runs it.
struct OpeningJob {
  std::filesystem::path path;
  std::uint32_t decode_cap = 0;
  std::function<void()> wake;
  double start_s = 0.0;
  PlayerOpener open;
};

void video_open_thread(OpeningJob job, Sender<OpeningResult> sender) {
  platform::name_this_thread("vexoviewer-video-open");
  {
    // The sender goes before the wake, so that a woken frame that finds no value sees the
    // channel closed rather than a thread still at work.
    Sender<OpeningResult> tx = std::move(sender);
    std::optional<OpeningResult> result;
    try {
      auto opened = job.open(job.path, job.decode_cap, job.wake, job.start_s);
      if (opened) {
        result.emplace(std::in_place_type<VideoPlayer>, std::move(opened).value());
      } else {
        result.emplace(std::in_place_type<std::string>, opened.error());
      }
    } catch (...) {
      // Nothing is sent: the window reports an interrupted opening.
    }
    // A receiver that is gone refuses the value, and the player it holds closes here.
    if (result) (void)tx.send(std::move(*result));
  }
  if (job.wake) job.wake();
}

// The file light mode decodes for a spherical source: its proxy, searched once and cached.
std::filesystem::path proxy_or_file(LrvSearch& lrv_path, const std::filesystem::path& file) {
  if (!lrv_path) lrv_path = find_lrv_proxy(file);
  return *lrv_path ? **lrv_path : file;
}

// The fields of an opening, the window's own or a place's.
struct OpeningFields {
  std::optional<VideoPlayer>& player;
  std::optional<OpeningReceiver>& opening;
  bool& opening_closed;
  std::optional<std::string>& open_error;
  std::optional<std::filesystem::path>& open_path;
};

OpeningFields opening_fields(VideoWindow& w) {
  return {w.player, w.opening, w.opening_closed, w.open_error, w.open_path};
}

OpeningFields opening_fields(VideoPlace& p) {
  return {p.player, p.opening, p.opening_closed, p.open_error, p.open_path};
}

// Another file to decode than the one opened: start again on it at the current time.
void forget_other_file(const OpeningFields& f, const std::filesystem::path& chosen) {
  if (!f.open_path || *f.open_path == chosen) return;
  f.player.reset();
  f.opening.reset();
  f.open_error.reset();
  f.open_path.reset();
}

void start_opening(const OpeningFields& f, const std::filesystem::path& chosen,
                   std::uint32_t decode_cap, const VideoUpdateInputs& in, double start_s) {
  if (f.player || f.open_error || f.opening) return;
  auto spawned = spawn_video_open_thread(chosen, decode_cap, in.wake, start_s, in.open);
  if (!spawned) {
    f.open_error = spawned.error();
    return;
  }
  f.opening = std::move(spawned).value();
  f.opening_closed = false;
  f.open_path = chosen;
}

// Looks at the opening channel without waiting; the player when one arrived.
std::optional<VideoPlayer> poll_opening(const OpeningFields& f) {
  if (!f.opening || f.opening_closed) return std::nullopt;
  auto got = f.opening->try_receive();
  if (!got.value && !got.closed) return std::nullopt;
  f.opening_closed = true;
  f.opening.reset();
  if (!got.value) {
    f.open_error = translate("L'ouverture de la vidéo s'est interrompue.",
                             "Opening the video was interrupted.");
    return std::nullopt;
  }
  if (auto* error = std::get_if<std::string>(&*got.value)) {
    f.open_error = std::move(*error);
    return std::nullopt;
  }
  return std::move(std::get<VideoPlayer>(*got.value));
}

void loop_compared_laps(VideoWindow& w, double& cursor, double clock_offset) {
  if (!std::all_of(w.places.begin(), w.places.end(), place_ended)) return;
  cursor = 0.0;
  w.last_cursor_s = 0.0;
  w.clock_s = clock_offset + w.offset_s;
  w.places_progress.reset();
  for (VideoPlace& place : w.places)
    place.place_time_s = place.lap_window ? place.lap_window->first : 0.0;
}

// Returns how far playback carried the clock on.
double playback_step(VideoWindow& w, const VideoUpdateInputs& in, double& cursor,
                     double clock_offset) {
  const double e = (w.last_tick ? seconds_between(*w.last_tick, in.now) : 0.0) * w.rate;
  if (w.settings.linked) {
    if (std::abs(cursor - w.last_cursor_s) > kCursorMoved) {
      w.clock_s = cursor + clock_offset + w.offset_s + e;
    } else {
      w.clock_s += e;
    }
    cursor = w.clock_s - w.offset_s - clock_offset;
    const double end = session_end_s(in.session);
    if (cursor >= end) {
      cursor = end;
      w.clock_s = end + clock_offset + w.offset_s;
      w.playing = false;
    }
  } else {
    w.clock_s += e;
    const double duration = w.player ? w.player->duration_s : 0.0;
    if (duration > 0 && w.clock_s >= duration) {
      w.clock_s = duration;
      w.playing = false;
    }
    cursor = w.clock_s - w.offset_s - clock_offset;
  }
  w.last_cursor_s = cursor;
  w.last_tick = in.now;
  if (!w.places.empty() && w.playing) loop_compared_laps(w, cursor, clock_offset);
  return e;
}

std::optional<double> outside_by(const VideoWindow& w) {
  if (!w.player) return std::nullopt;
  return outside_video_by(w.clock_s, w.player->duration_s);
}

// Only every second frame is asked for at half rate.
double requested_time(const VideoWindow& w) {
  const double f = w.player ? w.player->frame_rate : 0.0;
  if (!w.half_rate || !(f > 0) || !std::isfinite(w.clock_s)) return w.clock_s;
  const double step = 2.0 / f;
  return std::floor(w.clock_s / step) * step;
}

void update_statistics(VideoWindow& w, VideoInstant now) {
  if (w.last_update_at) {
    const double interval_ms = seconds_between(*w.last_update_at, now) * 1000.0;
    if (interval_ms < kAverageCutoffMs)
      w.update_interval_ms = moving_average(w.update_interval_ms, static_cast<float>(interval_ms));
  }
  w.last_update_at = now;
  if (w.player) {
    w.buffered_frames =
        moving_average(w.buffered_frames, static_cast<float>(w.player->ring.size()));
    if (w.player->current) {
      const double t = w.player->current->time_s;
      if (std::isnan(w.last_frame_time_s) || std::abs(t - w.last_frame_time_s) > 1e-9) {
        w.last_frame_time_s = t;
        ++w.frames_shown;
      }
    }
  }
  const double elapsed = seconds_between(w.fps_since, now);
  if (elapsed >= 1.0) {
    w.shown_fps = static_cast<float>(w.frames_shown / elapsed);
    w.fps_since = now;
    w.frames_shown = 0;
  }
}

// `carried`: how far the cursor the places follow was carried on by the previous update's
// playback, absent when it was moved since.
void update_places(VideoWindow& w, const VideoUpdateInputs& in, bool light,
                   std::optional<double> carried) {
  for (VideoPlace& place : w.places) {
    const TimeStep step = time_step(place.asked_time_s, place.place_time_s, carried);
    place.asked_time_s = place.place_time_s;
    const std::filesystem::path chosen = light && place.source.spherical
                                             ? proxy_or_file(place.lrv_path, place.source.path)
                                             : place.source.path;
    const OpeningFields fields = opening_fields(place);
    forget_other_file(fields, chosen);
    start_opening(fields, chosen, w.decode_cap, in, place.place_time_s);
    if (auto opened = poll_opening(fields)) place.player = std::move(*opened);
    if (place.player) {
      set_track_mask(*place.player, w.track_mask[0], w.track_mask[1], in.now);
      video_player_update(*place.player, place.place_time_s, in.now, step);
    }
  }
}

// The sound plays the camera file itself, never the proxy; a failure is kept and not tried
// again until the user clears it with the sound button.
void keep_sound_in_step(VideoWindow& w, const VideoUpdateInputs& in) {
  if (!w.sound_on || !w.places.empty() || w.views.empty()) {
    w.sound.reset();
    return;
  }
  if (!w.sound && !w.sound_error) {
    auto started = in.start_sound ? in.start_sound(w.path) : start_video_sound(w.path);
    if (!started) {
      w.sound_error = started.error();
      return;
    }
    w.sound = std::move(started).value();
  }
  if (!w.sound) return;
  const bool normal_speed = std::abs(w.rate - 1.0) < kNormalRateSlack;
  update_video_sound(*w.sound, w.playing && normal_speed, w.clock_s);
  if (const auto& error = w.sound->error()) {
    w.sound_error = *error;
    w.sound.reset();
  }
}

void save_settled_angles(VideoWindow& w, VideoInstant now, VideoUpdateRequests& requests) {
  if (!w.saved_angles || w.views.empty()) return;
  AnglesSnapshot current = angles_snapshot(w);
  if (current == *w.saved_angles) {
    w.pending_angles.reset();
  } else if (w.pending_angles && current == *w.pending_angles) {
    if (w.angles_changed_at && now - *w.angles_changed_at >= kSidecarSettle) {
      // A failed write is tried again at the next change.
      (void)write_video_sidecar(w.path, angles_of(current));
      w.saved_angles = std::move(current);
      w.pending_angles.reset();
    }
  } else {
    w.pending_angles = std::move(current);
    w.angles_changed_at = now;
  }
  if (w.pending_angles) requests.repaint_after = kSidecarRecheck;
}

}  // namespace

PlayerOpener default_player_opener() {
  return [](const std::filesystem::path& path, std::uint32_t decode_cap,
            std::function<void()> repaint, double start_s) {
    return open_video_player(path, decode_cap, std::move(repaint), std::nullopt, start_s);
  };
}

Result<OpeningReceiver> spawn_video_open_thread(const std::filesystem::path& path,
                                                std::uint32_t decode_cap,
                                                std::function<void()> wake, double start_s,
                                                PlayerOpener open) {
  auto [tx, rx] = make_channel<OpeningResult>();
  OpeningJob job{path, decode_cap, std::move(wake), start_s, std::move(open)};
  try {
    // It ends by itself once it has sent: retired at once, joined off this thread.
    RetiringThread thread(std::jthread([job = std::move(job), tx = std::move(tx)]() mutable {
      video_open_thread(std::move(job), std::move(tx));
    }));
  } catch (const std::system_error& e) {
    return Err(fmt::format(fmt::runtime(translate("Fil d'ouverture vidéo impossible à lancer : {}",
                                                  "Could not start the video opening thread: {}")),
                           e.what()));
  }
  return std::move(rx);
}

bool light_mode(const VideoWindow& window) {
  const LaneDetail detail = video_lane_detail(window.settings);
  if (detail == LaneDetail::Light) return true;
  if (detail != LaneDetail::Auto) return false;
  const auto spherical = std::count_if(window.places.begin(), window.places.end(),
                                       [](const VideoPlace& p) { return p.source.spherical; });
  return spherical >= 2;
}

std::filesystem::path resolve_playback_path(const VideoWindow& window) {
  if (!window.spherical) return window.path;
  if (window.lrv_path && *window.lrv_path) return **window.lrv_path;
  return find_lrv_proxy(window.path).value_or(window.path);
}

VideoUpdateRequests update_video_window(VideoWindow& w, const VideoUpdateInputs& in,
                                        double& cursor) {
  VideoUpdateRequests requests;
  touch_video_monitor();
  const double clock_offset = clock_offset_s(in.session.epoch_utc, w.epoch_utc);

  std::optional<double> advance;
  if (w.playing) {
    advance = playback_step(w, in, cursor, clock_offset);
    requests.repaint = true;
  }
  if (!w.playing) w.last_tick.reset();

  keep_sound_in_step(w, in);

  if (w.views.empty()) {
    w.player.reset();
    w.opening.reset();
    return requests;
  }

  const bool light = light_mode(w);
  const std::filesystem::path chosen =
      light && w.spherical ? proxy_or_file(w.lrv_path, w.path) : w.path;
  const OpeningFields fields = opening_fields(w);
  forget_other_file(fields, chosen);
  start_opening(fields, chosen, w.decode_cap, in,
                w.playing ? w.clock_s : cursor + clock_offset + w.offset_s);
  if (auto opened = poll_opening(fields)) {
    w.duration_s = opened->duration_s;
    w.player = std::move(*opened);
    ++w.opens;
  }

  if (!w.playing) {
    w.clock_s = cursor + clock_offset + w.offset_s;
    w.last_cursor_s = cursor;
  }
  w.outside_by_s = outside_by(w);
  update_track_need(w, in.now);

  // Frames passed over count as dropped only while playback carries the clock; a timeline
  // drag, a cursor moved elsewhere or a restart is a seek.
  const TimeStep step = time_step(w.asked_clock_s, w.clock_s, advance);
  w.asked_clock_s = w.clock_s;
  if (w.places.empty() && w.player) {
    set_track_mask(*w.player, w.track_mask[0], w.track_mask[1], in.now);
    video_player_update(*w.player, requested_time(w), in.now, step);
  }

  update_statistics(w, in.now);
  if (w.playing && w.player && w.player->current) {
    check_playback_speed(w, in.now);
  } else {
    w.speed_check_since.reset();
  }

  // The places follow the cursor as it stood before this update's playback step: what carried
  // them on is the previous step's advance.
  update_places(w, in, light, step == TimeStep::Playback ? w.last_advance_s : std::nullopt);
  w.last_advance_s = w.playing ? advance : std::nullopt;
  if (w.playing) check_place_stalls(w, in.now);

  save_settled_angles(w, in.now, requests);
  return requests;
}

}  // namespace vexo
