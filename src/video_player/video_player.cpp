#include "video_player/video_player.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/parallel_for.h"

namespace vexo {

namespace {

constexpr double kForwardGap = 2.5;
constexpr double kPlayingSpeed = 0.2;
constexpr double kPlayingBackTolerance = 5.0;
constexpr double kPausedBackTolerance = 0.05;
constexpr double kMaxLookAhead = 4.0;
constexpr double kMaxLatencySample = 10.0;

double seconds_between(PlayerInstant from, PlayerInstant to) {
  return std::chrono::duration<double>(to - from).count();
}

// An unknown duration (0) bounds nothing above: a file whose probe could not tell its length
// still plays past its start.
double clamp_to_video(double t, double duration_s) {
  const double low = std::max(t, 0.0);
  return duration_s > 0 ? std::min(low, duration_s) : low;
}

// Where a seek for t goes: within the video and never past its last frame.
double seek_target(const VideoPlayer& p, double t) {
  const double inside = clamp_to_video(t, p.duration_s);
  return p.duration_s > 0 ? std::min(inside, last_frame_start(p.duration_s, p.frame_rate)) : inside;
}

void sample_speed(VideoPlayer& p, double t, PlayerInstant now) {
  if (p.last_update) {
    const double dt = seconds_between(*p.last_update, now);
    if (dt > 0.001 && dt < 0.5) {
      const double v = (t - p.last_time) / dt;
      if (std::isfinite(v) && v >= -0.5 && v <= 8.0) p.speed = 0.2 * v + 0.8 * p.speed;
    }
  }
  p.last_time = t;
  p.last_update = now;
}

void receive_frame_sets(VideoPlayer& p, PlayerInstant now) {
  while (p.ring.size() < kRingCapacity) {
    auto got = p.frames_rx.try_receive();
    if (!got.value) break;
    FrameMessage& msg = *got.value;
    if (msg.generation != p.generation) continue;  // frames of an earlier seek
    p.inflight_seek.reset();
    if (p.seek_sent_at) {
      const double waited = seconds_between(*p.seek_sent_at, now);
      p.latency_s = 0.5 * std::min(waited, kMaxLatencySample) + 0.5 * p.latency_s;
      p.seek_sent_at.reset();
    }
    FrameSet set;
    set.time_s = msg.frames.empty() ? 0.0 : msg.frames.front().time_s;
    set.frames = std::move(msg.frames);
    p.ring.push_back(std::move(set));
  }
}

// The frame shown at t is the nearest one, as ffmpeg's seek delivers it: a frame is taken
// from half a period before its time on.
void advance_to(VideoPlayer& p, double t, TimeStep step) {
  const double half_period = p.frame_rate > 0 ? 0.5 / p.frame_rate : 0.0;
  std::uint64_t taken = 0;
  while (!p.ring.empty() && t + half_period >= p.ring.front().time_s) {
    p.current = std::move(p.ring.front());
    p.ring.pop_front();
    ++taken;
  }
  if (step == TimeStep::Seek) p.catching_up = true;
  if (taken > 0) {
    if (!p.catching_up) p.skipped_frames += taken - 1;
    // Caught up once playback takes frames that no seek of the move still has to replace.
    if (step == TimeStep::Playback && !p.pending_seek && !p.inflight_seek) p.catching_up = false;
  }
  if (!p.current && !p.ring.empty()) {
    p.current = std::move(p.ring.front());
    p.ring.pop_front();
  }
}

bool seek_needed(const VideoPlayer& p, double t, PlayerInstant now) {
  if (p.inflight_seek) {
    const double expected =
        p.seek_sent_at
            ? p.seek_from_time + seconds_between(*p.seek_sent_at, now) * p.seek_from_speed
            : *p.inflight_seek;
    return std::abs(t - expected) > kForwardGap;
  }
  if (!p.current) return true;
  const double shown = p.current->time_s;
  double last = shown;
  if (!p.ring.empty()) {
    const double newest = p.ring.back().time_s;
    last = shown > newest ? shown : newest;
  }
  const double back = p.speed > kPlayingSpeed ? kPlayingBackTolerance : kPausedBackTolerance;
  if (t > last + kForwardGap || t < shown - back) return true;
  // Paused between the shown set and a full buffer that starts past the time: a seek aimed
  // ahead while playing answered after the stop, nothing in the buffer will be shown and
  // nothing more can come.
  return p.speed <= kPlayingSpeed && p.ring.size() >= kRingCapacity &&
         shown < t - kPausedBackTolerance && p.ring.front().time_s > t + kPausedBackTolerance;
}

void send_pending_seek(VideoPlayer& p, double t, PlayerInstant now) {
  if (!p.pending_seek || now - p.last_seek_sent < kSeekSpacing) return;
  const double target = *p.pending_seek;
  p.pending_seek.reset();
  p.last_seek_sent = now;
  p.inflight_seek = target;
  p.seek_sent_at = now;
  p.seek_from_time = t;
  p.seek_from_speed = std::max(p.speed, 0.0);
  p.ring.clear();
  ++p.generation;
  // A decoding thread that has ended takes no more seeks; its status already says why.
  (void)p.commands_tx.send(Seek{p.track_mask, target, p.generation});
}

}  // namespace

double last_frame_start(double duration_s, double frame_rate) {
  if (!(duration_s > 0)) return std::numeric_limits<double>::infinity();
  if (!(frame_rate > 0)) return duration_s;
  return std::max(duration_s - 1.0 / frame_rate, 0.0);
}

VideoPlayer new_video_player(PlayerStart start, PlayerInstant now) {
  VideoPlayer p(std::move(start.frames_rx), std::move(start.commands_tx));
  p.inflight_seek = start.start_s;
  p.catching_up = true;  // the opening is a seek to the start time
  p.track_mask.assign(std::max<std::size_t>(start.video_tracks, 1), true);
  p.last_seek_sent = now - kSeekSpacing;
  p.seek_sent_at = now;
  p.seek_from_time = start.start_s;
  p.status = std::move(start.status);
  p.duration_s = start.duration_s;
  p.frame_rate = start.frame_rate;
  return p;
}

void video_player_update(VideoPlayer& p, double t_requested, PlayerInstant now, TimeStep step) {
  const double t = clamp_to_video(t_requested, p.duration_s);
  sample_speed(p, t, now);
  receive_frame_sets(p, now);
  advance_to(p, t, step);
  if (seek_needed(p, t, now)) {
    const double ahead =
        p.speed > kPlayingSpeed ? std::min(p.speed * p.latency_s * 1.2, kMaxLookAhead) : 0.0;
    p.pending_seek = seek_target(p, t + ahead);
  }
  send_pending_seek(p, t, now);
}

void video_player_update(VideoPlayer& player, double t) {
  video_player_update(player, t, PlayerClock::now());
}

void set_track_mask(VideoPlayer& p, bool first, bool second, PlayerInstant now) {
  const std::size_t n = p.track_mask.size();
  std::vector<bool> mask(n, false);
  const bool any = (n >= 1 && first) || (n >= 2 && second);
  if (any) {
    if (n >= 1) mask[0] = first;
    if (n >= 2) mask[1] = second;
  } else {
    mask.assign(n, true);
  }
  if (mask == p.track_mask) return;
  p.track_mask = std::move(mask);
  // Frames decoded with the old mask are dropped by the generation this seek raises.
  p.pending_seek = p.current ? p.current->time_s : 0.0;
  p.last_seek_sent = now - kSeekSpacing;
  p.inflight_seek.reset();
  p.seek_sent_at.reset();
}

void set_track_mask(VideoPlayer& player, bool first, bool second) {
  set_track_mask(player, first, second, PlayerClock::now());
}

kelo::video::DecoderStatus decoder_status(
    const std::shared_ptr<kelo::video::SharedDecoderStatus>& status) {
  if (!status) return {};
  const std::lock_guard lock(status->mutex);
  return status->status;
}

namespace {

// BT.709 full range; each channel rounds half away from zero after its clamp to [0, 1].
std::uint8_t to_byte(float value) {
  const float unit = std::clamp(value / 255.0f, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(std::clamp(std::round(unit * 255.0f), 0.0f, 255.0f));
}

void convert_nv12_pixel(std::uint8_t luma, const std::uint8_t* chroma_pair, std::uint8_t* out) {
  const float y = luma;
  const float u = static_cast<float>(chroma_pair[0]) - 128.0f;
  const float v = static_cast<float>(chroma_pair[1]) - 128.0f;
  out[0] = to_byte(y + 1.5748f * v);
  out[1] = to_byte(y - 0.1873f * u - 0.4681f * v);
  out[2] = to_byte(y + 1.8556f * u);
  out[3] = 255;
}

#if defined(__SSE2__)
// The same operations on four pixels at once, in the same order, so that every byte equals
// the one-pixel form's: truncation plus the comparison of the remainder rounds as
// std::round does for these non-negative values.
__m128i to_bytes4(__m128 value) {
  const __m128 unit = _mm_min_ps(
      _mm_max_ps(_mm_div_ps(value, _mm_set1_ps(255.0f)), _mm_setzero_ps()), _mm_set1_ps(1.0f));
  const __m128 scaled = _mm_mul_ps(unit, _mm_set1_ps(255.0f));
  const __m128i whole = _mm_cvttps_epi32(scaled);
  const __m128 rest = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
  const __m128i up =
      _mm_and_si128(_mm_castps_si128(_mm_cmpge_ps(rest, _mm_set1_ps(0.5f))), _mm_set1_epi32(1));
  return _mm_add_epi32(whole, up);
}

// Four pixels from an even column: four luma bytes and the two chroma pairs they share.
void convert_nv12_four(const std::uint8_t* luma, const std::uint8_t* chroma, std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  std::int32_t luma4 = 0;
  std::int32_t chroma4 = 0;
  std::memcpy(&luma4, luma, 4);
  std::memcpy(&chroma4, chroma, 4);
  const __m128i l = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(luma4), zero), zero);
  const __m128i c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(chroma4), zero), zero);
  const __m128 y = _mm_cvtepi32_ps(l);
  const __m128 centre = _mm_set1_ps(128.0f);
  const __m128 u =
      _mm_sub_ps(_mm_cvtepi32_ps(_mm_shuffle_epi32(c, _MM_SHUFFLE(2, 2, 0, 0))), centre);
  const __m128 v =
      _mm_sub_ps(_mm_cvtepi32_ps(_mm_shuffle_epi32(c, _MM_SHUFFLE(3, 3, 1, 1))), centre);
  const __m128i r = to_bytes4(_mm_add_ps(y, _mm_mul_ps(_mm_set1_ps(1.5748f), v)));
  const __m128i g = to_bytes4(_mm_sub_ps(_mm_sub_ps(y, _mm_mul_ps(_mm_set1_ps(0.1873f), u)),
                                         _mm_mul_ps(_mm_set1_ps(0.4681f), v)));
  const __m128i b = to_bytes4(_mm_add_ps(y, _mm_mul_ps(_mm_set1_ps(1.8556f), u)));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i rgba = _mm_or_si128(_mm_or_si128(r, _mm_slli_epi32(g, 8)),
                                    _mm_or_si128(_mm_slli_epi32(b, 16), opaque));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), rgba);
}
#endif

// One picture row: luma row `r` and the chroma row it shares with its pair.
void convert_nv12_row(const kelo::video::Nv12Frame& f, std::size_t chroma_row, std::size_t r,
                      std::uint8_t* out) {
  const std::size_t w = f.width;
  const std::uint8_t* luma = f.data.data() + r * w;
  const std::uint8_t* chroma = f.data.data() + w * f.height + (r / 2) * chroma_row;
  std::size_t c = 0;
#if defined(__SSE2__)
  for (; c + 4 <= w; c += 4) convert_nv12_four(luma + c, chroma + c, out + 4 * c);
#endif
  for (; c < w; ++c) convert_nv12_pixel(luma[c], chroma + (c & ~std::size_t{1}), out + 4 * c);
}

// Rows per pool task: enough work to outweigh handing it out, enough tasks to share.
constexpr std::size_t kRowsPerTask = 16;

}  // namespace

bool current_frame_rgba_into(const std::vector<kelo::video::Nv12Frame>& frames, RgbaImage& out) {
  if (frames.empty()) return false;
  const kelo::video::Nv12Frame& f = frames.front();
  if (f.width == 0 || f.height == 0) return false;
  const std::size_t w = f.width;
  const std::size_t h = f.height;
  out.width = f.width;
  out.height = f.height;
  out.pixels.resize(w * h * 4);
  // Odd sizes round the chroma plane up, as the decoders write it.
  if (f.data.size() < kelo::video::nv12_frame_bytes(f.width, f.height)) {
    std::fill(out.pixels.begin(), out.pixels.end(), std::uint8_t{255});
    return true;
  }
  const std::size_t chroma_row = kelo::video::nv12_chroma_row_bytes(f.width);
  std::uint8_t* pixels = out.pixels.data();
  const auto convert_rows = [&](std::size_t task) {
    const std::size_t last = std::min(h, (task + 1) * kRowsPerTask);
    for (std::size_t r = task * kRowsPerTask; r < last; ++r)
      convert_nv12_row(f, chroma_row, r, pixels + r * w * 4);
  };
  const std::size_t tasks = (h + kRowsPerTask - 1) / kRowsPerTask;
  if (!parallel_for(tasks, convert_rows)) {
    // The rows cannot throw; should the pool fail anyway, the picture is still whole.
    for (std::size_t task = 0; task < tasks; ++task) convert_rows(task);
  }
  return true;
}

std::optional<RgbaImage> current_frame_rgba(const std::vector<kelo::video::Nv12Frame>& frames) {
  RgbaImage image;
  if (!current_frame_rgba_into(frames, image)) return std::nullopt;
  return image;
}

void close_video_player(VideoPlayerFields& p) {
  (void)p.commands_tx.send(Stop{});
  // A decoding thread blocked on a full channel wakes and sees the Stop.
  while (p.frames_rx.try_receive().value) {
  }
  p.decoding_thread.reset();  // retired: joined elsewhere, never waited for here
}

VideoPlayer& VideoPlayer::operator=(VideoPlayer&& other) noexcept {
  if (this != &other) {
    close_video_player(*this);
    VideoPlayerFields::operator=(std::move(other));
  }
  return *this;
}

VideoPlayer::~VideoPlayer() {
  close_video_player(*this);
}

}  // namespace vexo
