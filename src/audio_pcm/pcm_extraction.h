#pragma once
// Decoding a video's first AAC sound track to PCM on a worker thread that reports its
// progress, then its outcome, over a channel the frame polls.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <variant>

#include "audio_pcm/audio_pcm.h"
#include "base/channel.h"
#include "base/message_job.h"
#include "base/result.h"

namespace vexo {

struct PcmProgress {
  float fraction = 0.0f;  // of the file decoded so far, in (0, 1]
};
struct PcmDone {
  std::shared_ptr<const AudioPcm> pcm;
};
struct PcmFailed {
  std::string text;
};
// Zero or more progress messages, non-decreasing, then one Done or Failed; then the job
// reports closed.
using PcmMessage = std::variant<PcmProgress, PcmDone, PcmFailed>;

// Starts the worker and returns at once. Dropping the job stops the decoding at its next
// buffer.
MessageJob<PcmMessage> spawn_pcm_extraction(const std::filesystem::path& path);

// Blocks until the end of the file, the first error or a stop; sends progress on the way.
Result<AudioPcm> extract_pcm_audio(const std::filesystem::path& path, Sender<PcmMessage>& progress,
                                   const std::stop_token& stop);

// The PCM of a long film would grow without bound: 3 h of sound (about 476 MB) at most.
inline constexpr std::size_t kPcmMaxSamples = std::size_t{kPcmRate} * 3 * 3600;

// The same with the cap given, so that the cap's failure can be shown on a short file.
Result<AudioPcm> extract_pcm_audio_capped(const std::filesystem::path& path,
                                          Sender<PcmMessage>& progress, const std::stop_token& stop,
                                          std::size_t max_samples);

}  // namespace vexo
