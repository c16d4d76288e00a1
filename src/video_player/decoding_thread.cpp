#include "video_player/decoding_thread.h"

namespace vexo {

void decoding_thread_main(DecodingThreadInputs inputs, const std::stop_token& stop) {}

}  // namespace vexo
