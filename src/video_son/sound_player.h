#pragma once
// The first AAC sound track of a video played on the default output, kept in step with the
// video's time by a per-frame update that never waits.

#include <gst/gst.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"

namespace vexo {

inline constexpr double kSoundMaxDriftS = 0.25;

// What the pipeline tells without waiting: its state and, once settled, its position.
struct SoundProbe {
  GstState current = GST_STATE_NULL;
  GstState pending = GST_STATE_VOID_PENDING;
  std::optional<double> position_s;  // absent when unknown or not settled yet
};

class SoundPlayer;
SoundProbe probe_video_sound(const SoundPlayer& player);

class SoundPlayer {
 public:
  SoundPlayer() = default;
  SoundPlayer(SoundPlayer&&) noexcept;
  SoundPlayer& operator=(SoundPlayer&&) noexcept;
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;
  // Silences it without waiting: the pipeline goes to NULL on a thread of its own, then is
  // released.
  ~SoundPlayer();

  // Set once, from a bus error; the player then does nothing.
  const std::optional<std::string>& error() const { return error_; }

 private:
  friend Result<SoundPlayer> start_sound_pipeline(const std::filesystem::path& path);
  friend std::optional<std::string> missing_sound_output(SoundPlayer& player);
  friend void update_video_sound(SoundPlayer& player, bool playing, double video_time_s);
  friend SoundProbe probe_video_sound(const SoundPlayer& player);
  std::optional<std::string> error_;
  GstElement* pipeline_ = nullptr;  // owned
};

// Builds the pipeline and asks for PAUSED without waiting for the preroll. Where no sound
// device opens, the automatic sink stands in with one that plays nothing in real time.
Result<SoundPlayer> start_sound_pipeline(const std::filesystem::path& path);

// Why the sound cannot be heard although its pipeline runs: the automatic sink found no
// device to open ("no sound output (…)", with GStreamer's reason when it gave one, which is
// taken off the bus).
std::optional<std::string> missing_sound_output(SoundPlayer& player);

// The pipeline on a sound device that opened; its failure, or the missing output, as text.
Result<SoundPlayer> start_video_sound(const std::filesystem::path& path);

// Once a frame: plays while `playing`, pauses otherwise, and jumps to `video_time_s` when the
// sound drifts more than 0.25 s from it.
void update_video_sound(SoundPlayer& player, bool playing, double video_time_s);

// Links the demuxer's "audio_0" pad, once it appears, to `target`'s "sink" pad; `target` is
// held weakly.
void connect_audio_pad_linking(GstElement* demuxer, GstElement* target);

}  // namespace vexo
