#include "video_decode/ffmpeg_decoder.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>

#include "base/thread_retirement.h"
#include "base/unicode.h"
#include "i18n/i18n.h"

namespace vexo {

using kelo::video::DecoderConfig;
using kelo::video::FramePool;
using kelo::video::Nv12Frame;

namespace {

struct Accel {
  const char* hwaccel;
  const char* output_format;
  const char* scaler;  // scales on the graphics card before the download; null: after it
};

std::optional<Accel> accel_of(std::uint8_t backend) {
  switch (backend) {
    case 3:
      return Accel{"vaapi", "vaapi", nullptr};
    case 4:
      return Accel{"cuda", "cuda", "scale_cuda"};
    case 5:
      return Accel{"qsv", "qsv", "scale_qsv"};
    default:
      return std::nullopt;
  }
}

std::string filter_of(const std::optional<Accel>& accel, OutputSize out, bool scaled) {
  const std::string scale = fmt::format("scale={}:{}", out.width, out.height);
  if (!accel) return "format=nv12," + scale;
  if (scaled && accel->scaler) {
    return fmt::format("{}={}:{},hwdownload,format=nv12,{}", accel->scaler, out.width, out.height,
                       scale);
  }
  return "hwdownload,format=nv12," + scale;
}

std::string_view start_failure_template() {
  return translate("ffmpeg n'a pas pu démarrer : {}", "ffmpeg could not start: {}");
}

}  // namespace

OutputSize decoder_output_size(const DecoderConfig& config) {
  if (config.scaled) return {config.scaled_width, config.scaled_height};
  return {config.width, config.height};
}

double frame_period(double frame_rate) {
  return frame_rate > 0 ? 1.0 / frame_rate : 1.0 / 30.0;
}

FfmpegStart ffmpeg_start_for(double start_s, double frame_rate) {
  if (!(start_s > 0) || !(frame_rate > 0) || !std::isfinite(start_s)) return {start_s, start_s};
  const double frame = std::round(start_s * frame_rate);
  if (frame < 1) return {0, 0};
  return {(frame - 0.25) / frame_rate, frame / frame_rate};
}

std::vector<std::string> ffmpeg_arguments(const DecoderConfig& config, std::uint8_t backend,
                                          double start_s, std::uint64_t stream_index) {
  const auto accel = accel_of(backend);
  std::vector<std::string> args{"-nostdin", "-loglevel", "error"};
  if (accel) {
    args.insert(args.end(),
                {"-hwaccel", accel->hwaccel, "-hwaccel_output_format", accel->output_format});
  }
  // ffmpeg would otherwise turn the picture by the display matrix and write another size.
  args.emplace_back("-noautorotate");
  if (start_s > 0) args.insert(args.end(), {"-ss", fmt::format("{:.6f}", start_s)});
  // `-i` takes a URL: the file protocol alone, so no name is read as another protocol.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(config.video_path, ec);
  if (ec) absolute = config.video_path;
  args.insert(args.end(), {"-protocol_whitelist", "file", "-i", "file:" + absolute.string()});
  args.insert(args.end(), {"-map", fmt::format("0:{}", stream_index)});
  // Every filter ends at the output size: free when equal, and a guard against any turn or
  // crop ffmpeg would apply on its own.
  args.insert(args.end(), {"-vf", filter_of(accel, decoder_output_size(config), config.scaled)});
  if (config.frame_rate > 0) {
    args.insert(args.end(), {"-r", fmt::format("{:.6f}", config.frame_rate)});
  }
  args.insert(args.end(), {"-f", "rawvideo", "-"});
  return args;
}

void read_ffmpeg_frames(const UniqueFd& pipe, OutputSize size, double frame_rate, double start_s,
                        BoundedSender<Nv12Frame>& sender, FramePool& pool) {
  const std::size_t bytes = kelo::video::nv12_frame_bytes(size.width, size.height);
  if (bytes == 0) return;
  const double period = frame_period(frame_rate);
  for (std::uint64_t index = 0;; ++index) {
    kelo::video::FrameBytes buffer = pool.take(bytes);
    std::size_t filled = 0;
    while (filled < bytes) {
      const ssize_t n = ::read(pipe.get(), buffer.data() + filled, bytes - filled);
      if (n > 0) {
        filled += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        return;  // end of the output or a failed read: a partial picture is dropped
      }
    }
    Nv12Frame frame{std::move(buffer), start_s + static_cast<double>(index) * period, index,
                    size.width, size.height};
    if (!sender.send(std::move(frame))) return;
  }
}

std::string read_error_text(const UniqueFd& pipe) {
  return unicode::to_utf8_lossy(read_to_end(pipe));
}

Result<FfmpegDecoder> start_ffmpeg_decoder(const DecoderConfig& config, std::uint8_t backend,
                                           double start_s, std::uint64_t stream_index) {
  const FfmpegStart start = ffmpeg_start_for(start_s, config.frame_rate);
  auto spawned = spawn_child(config.ffmpeg_path,
                             ffmpeg_arguments(config, backend, start.seek_s, stream_index));
  if (!spawned) {
    return Err(fmt::format(fmt::runtime(start_failure_template()), spawned.error()));
  }
  FfmpegDecoder decoder;
  decoder.child = std::move(*spawned);
  UniqueFd out = decoder.child.take_stdout();
  if (!out) return Err(translate("sortie standard redirigée", "standard output redirected"));
  UniqueFd err = decoder.child.take_stderr();
  decoder.stderr_text = std::make_shared<kelo::video::SharedText>();
  auto [sender, receiver] = make_bounded_channel<Nv12Frame>(kDecoderChannelCapacity);
  decoder.frames = std::move(receiver);

  // The frame reader joins the error reader before it closes the channel, so a consumer that
  // finds `frames` closed reads ffmpeg's whole standard error. Both readers end once the
  // child's pipes close: at its exit, or when the release kills it.
  // Shared, so that a frame reader that fails to start drops its share without joining the
  // error reader while ffmpeg still runs: the child is killed first, then the error reader is
  // joined here. Once started, the frame reader joins it before its own share goes.
  auto error_reader = std::make_shared<std::jthread>();
  try {
    if (err) {
      *error_reader = std::jthread([err = std::move(err), text = decoder.stderr_text] {
        std::string read = read_error_text(err);
        const std::lock_guard lock(text->mutex);
        text->text += read;
      });
    }
    decoder.readers =
        RetiringThread(std::jthread([out = std::move(out), sender = std::move(sender), error_reader,
                                     size = decoder_output_size(config), rate = config.frame_rate,
                                     first = start.first_frame_s](std::stop_token) mutable {
          auto tx = std::move(sender);  // closes when this body returns
          const auto pool = FramePool::make();
          read_ffmpeg_frames(out, size, rate, first, tx, *pool);
          out.reset();
          if (error_reader->joinable()) error_reader->join();
        }));
  } catch (const std::system_error& e) {
    decoder.child.release();
    return Err(fmt::format(fmt::runtime(start_failure_template()), e.what()));
  }
  return decoder;
}

}  // namespace vexo
