/*
 * Maps an engine or a raw backend id to fixed text held in static storage, so the returned views
 * never dangle.
 */
#include "kelo-video/backends.h"

namespace kelo::video {

std::string_view engine_key(VideoEngine engine) {
  return engine == VideoEngine::Ffmpeg ? "ffmpeg" : "GStreamer";
}

std::string_view backend_label(std::uint8_t backend_id) {
  switch (backend_id) {
    case 0: return "GStreamer \xC2\xB7 NVDEC";
    case 1: return "GStreamer \xC2\xB7 VA-API";
    case 2: return "GStreamer \xC2\xB7 processeur";
    case 3: return "VA-API";
    case 4: return "NVDEC";
    case 5: return "Intel Quick Sync";
    // Id 6 ends here, as does any byte outside the enum.
    default: return "processeur";
  }
}

}  // namespace kelo::video
