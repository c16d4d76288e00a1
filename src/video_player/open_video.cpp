/*
 * Opens a video and returns a player already connected to its running decoding thread. The probe's
 * result settles the decoded size, the cube layout and the start time, which go to the thread in
 * its inputs and to the player as fields. Telemetry is read on a thread of its own, started before
 * the probe so that the two overlap, and is waited for only when the video proves to be a 360 one.
 * A missing ffmpeg, a failed probe or a decoding thread that cannot start comes back as an error
 * text, while missing telemetry does not stop the opening.
 */
#include "video_player/open_video.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <future>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "base/platform.h"
#include "base/unicode.h"
#include "i18n/i18n.h"
#include "video_decode/ffmpeg_discovery.h"
#include "video_player/decoding_thread.h"
#include "video_player/file_extension.h"

namespace vexo {

namespace kv = kelo::video;

// [SECTION] Decoded size and cube layout

DecodedSize choose_decoded_size(std::uint32_t width, std::uint32_t height,
                                const std::optional<kv::EacLayout>& layout,
                                std::uint32_t max_width) {
  if (width == 0 || height == 0) return {};
  std::optional<std::uint32_t> chosen;
  std::optional<std::uint32_t> largest;
  // The smallest usable divisor that brings the width within max_width wins: 3840 x 2160 with a
  // maximum of 1920 gives 2. If none does, the largest usable one is taken: 5312 x 2988 also gives
  // 2, since 4 would make the height 747, which is odd.
  for (std::uint32_t d = 1; d <= 8; ++d) {
    if (width % d != 0 || height % d != 0) continue;
    // Both sides must stay even because NV12 stores its colour at half the resolution in each
    // direction.
    if ((width / d) % 2 != 0 || (height / d) % 2 != 0) continue;
    // The cube's measures must divide too, or the face borders would fall between pixels.
    if (layout && (layout->side % d != 0 || layout->step % d != 0 || layout->start % d != 0))
      continue;
    largest = d;
    if (!chosen && width / d <= max_width) chosen = d;
  }
  const auto d = chosen ? chosen : largest;
  if (!d || *d == 1) return {};
  return {true, width / *d, height / *d};
}

// Divides the probed layout by the whole factor between the coded and the decoded width. When a
// check fails, the full layout comes back with an empty size, so the caller must take both from
// the result to keep them matched.
CubeLayoutChoice reduce_cube_layout(const kv::EacLayout& probed, DecodedSize size) {
  const CubeLayoutChoice full{probed, DecodedSize{}, 1.0f};
  if (!size.scaled || size.width == 0 || size.height == 0) return full;
  const std::uint32_t w = size.width;
  const std::uint32_t h = size.height;
  if (probed.frame_width % w != 0) return full;
  const std::uint32_t k = probed.frame_width / w;
  // k is 0 when the probed width is 0, and has to be turned away before the remainders below
  // divide by it.
  if (k < 1 || probed.frame_height % h != 0 || probed.frame_height / h != k) return full;
  if (probed.side % k != 0 || probed.step % k != 0 || probed.start % k != 0) return full;
  const std::uint64_t side = probed.side / k;
  const std::uint64_t step = probed.step / k;
  const std::uint64_t first = probed.start / k;
  // The reduced parts must still fill the row exactly: with k = 2, side 1344, step 1312 and start
  // 64 become 672, 656 and 32, and 672 + 2 x 656 + 2 x 32 = 2048. The 64-bit type keeps the sum
  // from wrapping.
  if (side > h || side + 2 * step + 2 * first != w) return full;
  kv::EacLayout reduced = probed;
  reduced.frame_width = w;
  reduced.frame_height = h;
  reduced.side = static_cast<std::uint32_t>(side);
  reduced.step = static_cast<std::uint32_t>(step);
  reduced.start = static_cast<std::uint32_t>(first);
  const float scale =
      probed.side == 0 ? 1.0f : static_cast<float>(static_cast<double>(side) / probed.side);
  return {reduced, size, scale};
}

bool is_360_proxy(const kv::VideoProbe& probe, const std::filesystem::path& path) {
  if (probe.eac_layout || probe.video_tracks.size() != 1 || !has_extension(path, "lrv"))
    return false;
  // A 0 x 0 probe would otherwise pass as twice as wide as high, its gap being 0.
  if (probe.coded_height == 0) return false;
  // Signed, so that a narrower picture gives a negative gap instead of wrapping: 1408 x 704 gives
  // 0 and passes, 1920 x 1080 gives -240 and does not.
  const std::int64_t gap = static_cast<std::int64_t>(probe.coded_width) -
                           2 * static_cast<std::int64_t>(probe.coded_height);
  return gap > -5 && gap < 5;
}

// [SECTION] Horizon and telemetry

GravityTrack gravity_track(const kelo::gpmf::GpmfTelemetry& telemetry) {
  GravityTrack track;
  const kelo::gpmf::FourCC grav{'G', 'R', 'A', 'V'};
  const kelo::gpmf::GpmfSeries* s = kelo::gpmf::find_gpmf_stream(telemetry, grav);
  if (!s) return track;
  const std::uint64_t c = s->components;
  if (c >= 3) {
    for (std::uint64_t j = 0; j < s->times.size(); ++j) {
      // Keeps (j + 1) * c from wrapping; the check after it stops at the last sample whose values
      // are all present.
      if (j + 1 > std::numeric_limits<std::uint64_t>::max() / c) break;
      const std::uint64_t end = (j + 1) * c;
      if (end > s->values.size()) break;
      const double* v = s->values.data() + j * c;
      // The time is skipped along with its vector, so `times` and `vectors` keep the same length
      // and order.
      if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) continue;
      track.times.push_back(s->times[j]);
      track.vectors.push_back(
          {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
    }
  }
  std::array<float, 3> sum{};
  std::uint64_t k = 0;
  for (const auto& v : track.vectors) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Short vectors have no reliable direction: they stay in the track but do not count in the
    // mean. The others are normalised so that each weighs the same.
    if (!(len > 0.5f)) continue;
    for (int i = 0; i < 3; ++i) sum[i] += v[i] / len;
    ++k;
  }
  const float sum_len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  // The sum of k unit vectors has length k when they agree and nears 0 when they cancel out, so
  // ten samples need a sum longer than 5. Passing this test also rules out a division by zero
  // below.
  if (k > 0 && sum_len > 0.5f * static_cast<float>(k)) {
    track.valid = true;
    track.mean = {sum[0] / sum_len, sum[1] / sum_len, sum[2] / sum_len};
  }
  return track;
}

std::optional<kelo::gpmf::GpmfTelemetry> video_telemetry_thread(std::filesystem::path path) {
  auto loaded = kelo::gpmf::load_gpmf_telemetry_file(path);
  if (auto* t = std::get_if<kelo::gpmf::GpmfTelemetry>(&loaded)) return std::move(*t);
  return std::nullopt;
}

double opening_start_time(double start_s, double duration_s, double frame_rate) {
  // A known duration also caps the start at the last frame's start; with a duration of 0 only
  // negative times are corrected.
  if (duration_s > 0) return std::clamp(start_s, 0.0, last_frame_start(duration_s, frame_rate));
  return std::max(start_s, 0.0);
}

// [SECTION] Opening

OpeningServices::OpeningServices()
    : find_ffmpeg([] { return vexo::find_ffmpeg(); }),
      probe([](const std::filesystem::path& path) { return kv::probe_video_file(path); }),
      decode([](DecodingThreadInputs inputs, const std::stop_token& stop) {
        decoding_thread_main(std::move(inputs), stop);
      }) {}

namespace {

using TelemetryFuture = std::future<std::optional<kelo::gpmf::GpmfTelemetry>>;

struct TelemetryJob {
  RetiringThread thread;  // retired unwaited unless the opening needs the telemetry
  TelemetryFuture result;
};

// Judged by the name alone, because the choice is made before the probe has run.
bool reads_telemetry(const std::filesystem::path& path) {
  for (const char* ext : {"mp4", "mov", "lrv", "360"})
    if (has_extension(path, ext)) return true;
  return false;
}

// Without a thread the opening goes on: only 360 videos need the telemetry, and they are
// then shown without their horizon.
std::optional<TelemetryJob> start_telemetry_job(const std::filesystem::path& path) {
  std::promise<std::optional<kelo::gpmf::GpmfTelemetry>> promise;
  // The future must be taken before the promise moves into the thread's lambda.
  TelemetryJob job{{}, promise.get_future()};
  try {
    job.thread = RetiringThread(
        std::jthread([path, promise = std::move(promise)](const std::stop_token&) mutable {
          std::optional<kelo::gpmf::GpmfTelemetry> telemetry;
          try {
            telemetry = video_telemetry_thread(path);
          } catch (...) {
            telemetry.reset();  // a reader that failed abnormally gives no telemetry
          }
          // Reached after a failed read as well, so that wait_telemetry gets an empty value and
          // not a broken promise.
          promise.set_value(std::move(telemetry));
        }));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return job;
}

std::optional<kelo::gpmf::GpmfTelemetry> wait_telemetry(std::optional<TelemetryJob>& job) {
  if (!job) return std::nullopt;
  try {
    // Blocks until the job has finished reading the file; the future can be read only once.
    return job->result.get();
  } catch (...) {
    return std::nullopt;
  }
}

void video_decoding_thread(const OpeningServices::Decode& decode, DecodingThreadInputs inputs,
                           const std::stop_token& stop) {
  platform::name_this_thread("vexoviewer-video");
  // Copied before `inputs` is moved away, since the handler below still needs them.
  const auto status = inputs.status;
  const auto repaint = inputs.repaint;
  // An exception that left the thread's function would end the program; a std::exception becomes
  // the status's error instead.
  try {
    decode(std::move(inputs), stop);
  } catch (const std::exception& e) {
    if (status) {
      const std::lock_guard lock(status->mutex);
      status->status.error = e.what();
    }
    if (repaint) repaint();
  }
}

std::string missing_ffmpeg_text() {
  return translate(
      "ffmpeg est introuvable : la lecture vidéo en a besoin. Il est normalement livré avec "
      "VexoViewer, dans le sous-dossier « ffmpeg » — réinstallez l'application, ou pointez la "
      "variable VEXO_FFMPEG sur un exécutable ffmpeg.",
      "ffmpeg was not found: video playback needs it. It normally ships with VexoViewer, in "
      "the “ffmpeg” subfolder — reinstall the application, or point the VEXO_FFMPEG variable "
      "at an ffmpeg executable.");
}

}  // namespace

// Success means only that the thread was started: a backend that fails later shows in the shared
// status, not in this result.
Result<VideoPlayer> open_video_player(const std::filesystem::path& path, std::uint32_t max_width,
                                      std::function<void()> repaint,
                                      std::optional<kv::VideoEngine> engine, double start_s,
                                      const OpeningServices& services) {
  const auto ffmpeg = services.find_ffmpeg ? services.find_ffmpeg() : std::nullopt;
  if (!ffmpeg) return Err(missing_ffmpeg_text());

  std::optional<TelemetryJob> telemetry_job;
  if (reads_telemetry(path)) telemetry_job = start_telemetry_job(path);

  auto probed = services.probe(path);
  if (auto* e = std::get_if<kv::VideoOpenError>(&probed)) {
    return Err(fmt::format(
        fmt::runtime(translate("Vidéo illisible « {} » : {}", "Unreadable video “{}”: {}")),
        unicode::to_utf8_lossy(path.string()), kv::video_open_error_text(*e)));
  }
  const kv::VideoProbe& probe = std::get<kv::VideoProbe>(probed);

  DecodedSize size =
      choose_decoded_size(probe.coded_width, probe.coded_height, probe.eac_layout, max_width);
  std::optional<kv::EacLayout> layout;
  float layout_scale = 1.0f;
  if (probe.eac_layout) {
    CubeLayoutChoice cube = reduce_cube_layout(*probe.eac_layout, size);
    layout = cube.layout;
    // When the layout could not be reduced this size is empty, which undoes the scaling chosen
    // above so that the frames still fit the full layout.
    size = cube.size;
    layout_scale = cube.layout_scale;
  }
  const bool proxy_360 = is_360_proxy(probe, path);
  GravityTrack gravity;
  std::vector<kelo::gpmf::TimedEntry> timed_entries;
  if (layout || proxy_360) {
    if (auto telemetry = wait_telemetry(telemetry_job)) {
      gravity = gravity_track(*telemetry);
      // A proxy has no layout, so it gets the gravity track but no timed entries.
      if (layout) timed_entries = std::move(telemetry->timed_entries);
    }
  }
  const kv::VideoEngine chosen_engine = engine ? *engine : video_engine_from_env();
  const double start = opening_start_time(start_s, probe.duration_s, probe.frame_rate);

  kv::DecoderConfig config;
  config.ffmpeg_path = *ffmpeg;
  config.video_path = path;
  config.tracks = probe.video_tracks;
  config.width = probe.coded_width;
  config.height = probe.coded_height;
  config.frame_rate = probe.frame_rate;
  config.scaled = size.scaled;
  config.scaled_width = size.width;
  config.scaled_height = size.height;
  config.engine = chosen_engine;
  auto [frames_tx, frames_rx] = make_bounded_channel<FrameMessage>(kFrameChannelCapacity);
  auto [commands_tx, commands_rx] = make_channel<SeekCommand>();
  auto status = std::make_shared<kv::SharedDecoderStatus>();

  // `status` is copied here and moved into the player later, so the thread and the player share
  // one object.
  DecodingThreadInputs inputs{std::move(config),
                              std::move(frames_tx),
                              std::move(commands_rx),
                              std::move(repaint),
                              status,
                              start};
  RetiringThread thread;
  try {
    // `mutable` lets the body move the captured inputs on; they would otherwise be const.
    thread = RetiringThread(std::jthread([decode = services.decode, inputs = std::move(inputs)](
                                             const std::stop_token& stop) mutable {
      video_decoding_thread(decode, std::move(inputs), stop);
    }));
  } catch (const std::system_error& e) {
    return Err(fmt::format(fmt::runtime(translate("Fil de décodage vidéo impossible à lancer : {}",
                                                  "Could not start the video decoding thread: {}")),
                           e.what()));
  }

  VideoPlayer player = new_video_player(
      PlayerStart{std::move(frames_rx), std::move(commands_tx), std::move(status),
                  probe.video_tracks.size(), start, probe.duration_s, probe.frame_rate},
      PlayerClock::now());
  // The thread is already running by now, but it works from its own inputs and does not read the
  // fields set here.
  player.decoding_thread = std::move(thread);
  player.eac_layout = layout;
  player.layout_scale = layout_scale;
  player.proxy_360 = proxy_360;
  player.gravity = std::move(gravity);
  player.timed_entries = std::move(timed_entries);
  player.scaled = size.scaled;
  player.scaled_width = size.width;
  player.scaled_height = size.height;
  return player;
}

}  // namespace vexo
