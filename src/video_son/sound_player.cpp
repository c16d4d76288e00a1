#include "video_son/sound_player.h"

#include <fmt/format.h>

#include <utility>

#include "base/release_off_frame.h"
#include "base/unicode.h"
#include "i18n/i18n.h"
#include "video_gst/gst_pipeline.h"
#include "video_gst/gst_shared.h"
#include "video_son/sound_step.h"

namespace vexo {

namespace {

constexpr const char* kSoundBin =
    "queue ! aacparse ! avdec_aac ! audioconvert ! audioresample ! autoaudiosink";

struct StopPipeline {
  void operator()(GstElement* pipeline) const {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
};
using StoppedOnRelease = std::unique_ptr<GstElement, StopPipeline>;

// Going to NULL joins the pipeline's streaming threads, which can take longer than a frame:
// it is done on a thread of its own. The sound stops a few milliseconds later, not at once,
// which nobody hears.
void release_sound_pipeline(GstElement* pipeline) noexcept {
  if (pipeline == nullptr) return;
  try {
    release_off_frame(StoppedOnRelease(pipeline));
  } catch (...) {
    // No thread: release_off_frame has already stopped and freed it here.
  }
}

Result<gst::Owned<GstElement>> make_sound_element(const char* factory) {
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (element == nullptr) {
    return Err(
        fmt::format("Failed to find element factory with name '{}' for creating element", factory));
  }
  return gst::Owned<GstElement>(GST_ELEMENT(gst_object_ref_sink(element)));
}

Result<gst::Owned<GstElement>> make_sound_bin() {
  GError* error = nullptr;
  GstElement* bin = gst_parse_bin_from_description(kSoundBin, TRUE, &error);
  if (bin == nullptr || error != nullptr) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "";
    if (error != nullptr) g_error_free(error);
    if (bin != nullptr) gst_object_unref(gst_object_ref_sink(bin));
    return Err(std::move(text));
  }
  return gst::Owned<GstElement>(GST_ELEMENT(gst_object_ref_sink(bin)));
}

}  // namespace

SoundPlayer::SoundPlayer(SoundPlayer&& other) noexcept
    : error_(std::move(other.error_)), pipeline_(std::exchange(other.pipeline_, nullptr)) {}

SoundPlayer& SoundPlayer::operator=(SoundPlayer&& other) noexcept {
  if (this != &other) {
    release_sound_pipeline(std::exchange(pipeline_, std::exchange(other.pipeline_, nullptr)));
    error_ = std::move(other.error_);
  }
  return *this;
}

SoundPlayer::~SoundPlayer() {
  release_sound_pipeline(std::exchange(pipeline_, nullptr));
}

Result<SoundPlayer> start_video_sound(const std::filesystem::path& path) {
  if (auto failed = ensure_gstreamer_init()) return Err(*failed);
  SoundPlayer player;
  player.pipeline_ = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));

  auto source = make_sound_element("filesrc");
  if (!source) return std::move(source).take_error();
  g_object_set(source->get(), "location", unicode::to_utf8_lossy(path.native()).c_str(), nullptr);
  auto demuxer = make_sound_element("qtdemux");
  if (!demuxer) return std::move(demuxer).take_error();
  auto bin = make_sound_bin();
  if (!bin) return std::move(bin).take_error();

  GstBin* pipeline = GST_BIN(player.pipeline_);
  if (!gst_bin_add(pipeline, source->get()) || !gst_bin_add(pipeline, demuxer->get()) ||
      !gst_bin_add(pipeline, bin->get())) {
    return Err("Failed to add elements");
  }
  if (!gst_element_link(source->get(), demuxer->get())) {
    return Err(gst::element_link_failure(source->get(), demuxer->get()));
  }
  connect_audio_pad_linking(demuxer->get(), bin->get());

  // The preroll runs on GStreamer's threads; the updates see when it is done.
  if (gst_element_set_state(player.pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    return Err(std::string(translate("le son ne démarre pas", "sound does not start")));
  }
  return player;
}

SoundProbe probe_video_sound(const SoundPlayer& player) {
  SoundProbe probe;
  if (player.pipeline_ == nullptr) return probe;
  (void)gst_element_get_state(player.pipeline_, &probe.current, &probe.pending, 0);
  if (sound_state_settled(probe.current, probe.pending)) {
    gint64 position_ns = -1;
    if (gst_element_query_position(player.pipeline_, GST_FORMAT_TIME, &position_ns) &&
        position_ns >= 0) {
      probe.position_s = static_cast<double>(position_ns) / 1e9;
    }
  }
  return probe;
}

void update_video_sound(SoundPlayer& player, bool playing, double video_time_s) {
  if (player.error_ || player.pipeline_ == nullptr) return;
  GstElement* pipeline = player.pipeline_;
  {
    gst::Owned<GstBus> bus{gst_element_get_bus(pipeline)};
    if (bus) {
      if (auto error = gst::pop_bus_error(bus.get())) {
        player.error_ = std::move(*error);
        release_sound_pipeline(std::exchange(player.pipeline_, nullptr));
        return;
      }
    }
  }

  const SoundProbe probe = probe_video_sound(player);
  const SoundStep step =
      sound_step(probe.current, probe.pending, probe.position_s, playing, video_time_s);
  // A seek or a state change that fails is not reported: the next frame tries again.
  if (step.seek_ns) {
    (void)gst_element_seek_simple(
        pipeline, GST_FORMAT_TIME,
        static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), *step.seek_ns);
  }
  if (step.request) (void)gst_element_set_state(pipeline, *step.request);
}

}  // namespace vexo
