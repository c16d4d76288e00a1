#include "audio_pcm/pcm_extraction.h"

namespace vexo {

Result<AudioPcm> extract_pcm_audio(const std::filesystem::path&, Sender<PcmMessage>&,
                                   const std::stop_token&) {
  return Err("not built yet");
}

MessageJob<PcmMessage> spawn_pcm_extraction(const std::filesystem::path& path) {
  return start_message_job<PcmMessage>([path](Sender<PcmMessage>& tx, const std::stop_token& stop) {
    auto got = extract_pcm_audio(path, tx, stop);
    if (got) {
      tx.send(PcmDone{std::make_shared<const AudioPcm>(std::move(got).value())});
    } else {
      tx.send(PcmFailed{std::move(got).take_error().text});
    }
  });
}

}  // namespace vexo
