#pragma once
// One video track decoded by an ffmpeg child process writing raw NV12 to a pipe: the command
// line for each ffmpeg backend, the start of the process and its two pipe readers.

#include <cstdint>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/child_process.h"
#include "base/result.h"
#include "kelo-video/backends.h"
#include "kelo-video/frame_bytes.h"
#include "kelo-video/nv12.h"
#include "video_decode/decoder_set.h"

namespace vexo {

// Frames waiting unread per track decoder, of either engine: the decode's back-pressure.
inline constexpr std::size_t kDecoderChannelCapacity = 8;

// The arguments after the program's name, for backends 3 to 6. `stream_index` is ffmpeg's
// index of the video stream in the file.
std::vector<std::string> ffmpeg_arguments(const kelo::video::DecoderConfig& config,
                                          std::uint8_t backend, double start_s,
                                          std::uint64_t stream_index);

// The size of the pictures the decoders deliver: the scaled size when the config asks for it.
OutputSize decoder_output_size(const kelo::video::DecoderConfig& config);

// 1 / frame_rate, or a thirtieth of a second when the rate is unknown.
double frame_period(double frame_rate);

// Where ffmpeg is told to start for a wanted time, and the time of the first frame it then
// gives. Its seek keeps only the frames at or after the seek time, and its output rate lays
// them on a grid that starts there: a seek a quarter period before the frame nearest the
// wanted time makes that frame the first, in the grid's first slot, under its own time
// (a seek at the wanted time would drop it and show the next one). Without a known rate
// the wanted time is used as it is.
struct FfmpegStart {
  double seek_s = 0;
  double first_frame_s = 0;
};
FfmpegStart ffmpeg_start_for(double start_s, double frame_rate);

// Starts ffmpeg on one stream at the frame nearest `start_s`. Its frames come in decoding
// order, stamped from that frame's time by the period; `frames` closes once ffmpeg's output
// has ended and its standard error was read.
Result<FfmpegDecoder> start_ffmpeg_decoder(const kelo::video::DecoderConfig& config,
                                           std::uint8_t backend, double start_s,
                                           std::uint64_t stream_index);

// Reads whole pictures of `size` from the pipe until it ends or the receiver is gone; a
// partial last picture is dropped.
void read_ffmpeg_frames(const UniqueFd& pipe, OutputSize size, double frame_rate, double start_s,
                        BoundedSender<kelo::video::Nv12Frame>& sender,
                        kelo::video::FramePool& pool);

// The pipe read to its end, invalid UTF-8 replaced, so a failure is never silent.
std::string read_error_text(const UniqueFd& pipe);

}  // namespace vexo
