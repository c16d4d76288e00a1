#include "video_son/sound_player.h"

namespace vexo {

SoundPlayer::SoundPlayer(SoundPlayer&&) noexcept = default;
SoundPlayer& SoundPlayer::operator=(SoundPlayer&&) noexcept = default;
SoundPlayer::~SoundPlayer() = default;

Result<SoundPlayer> start_video_sound(const std::filesystem::path&) {
  return Err("not built yet");
}

void update_video_sound(SoundPlayer&, bool, double) {}

}  // namespace vexo
