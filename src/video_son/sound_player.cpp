/*
 * Plays one video's sound through a GStreamer pipeline of its own: a file source feeds a demuxer,
 * whose sound pad is linked to a decode-and-output bin once it appears. start_video_sound builds
 * the pipeline, then turns it down when the automatic sink has only a fake sink inside. From then
 * on update_video_sound runs once a frame: it looks for a bus error, probes the state and carries
 * out what sound_step decides. The player owns one pipeline reference, and its releases go through
 * release_sound_pipeline after the pointer has been taken out of the player.
 */
#include "video_son/sound_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "base/release_off_frame.h"
#include "base/unicode.h"
#include "i18n/i18n.h"
#include "video_gst/gst_pipeline.h"
#include "video_gst/gst_shared.h"
#include "video_son/sound_step.h"

namespace vexo {

namespace {

// The queue gives decoding its own thread, apart from the demuxer's. The convert and resample
// steps fit the decoded sound to whatever format and rate the chosen device accepts.
constexpr const char* kSoundBin =
    "queue ! aacparse ! avdec_aac ! audioconvert ! audioresample ! autoaudiosink";

// The state must reach NULL before the last reference goes: GStreamer does not allow an element to
// be disposed of while it is still running.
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
  // Null is an ordinary case: a moved-from player, a default one, or one already released after a
  // bus error.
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
  // A new element carries a floating reference. Sinking it here makes the handle a real owner, so
  // gst_bin_add later takes a reference of its own and the handle can go at the end of the
  // caller's scope.
  return gst::Owned<GstElement>(GST_ELEMENT(gst_object_ref_sink(element)));
}

Result<gst::Owned<GstElement>> make_sound_bin() {
  GError* error = nullptr;
  // TRUE exposes the unlinked pads of the description as ghost pads. The queue's free input thus
  // becomes the bin's "sink" pad, the name link_audio_pad looks up.
  GstElement* bin = gst_parse_bin_from_description(kSoundBin, TRUE, &error);
  // The parser can return a bin and still set an error, so either sign counts as failure and both
  // objects are freed. The message is copied first because it belongs to the error.
  if (bin == nullptr || error != nullptr) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "";
    if (error != nullptr) g_error_free(error);
    if (bin != nullptr) gst_object_unref(gst_object_ref_sink(bin));
    return Err(std::move(text));
  }
  return gst::Owned<GstElement>(GST_ELEMENT(gst_object_ref_sink(bin)));
}

bool factory_is(GstElement* element, std::initializer_list<std::string_view> names) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (factory == nullptr) return false;
  // The factory's name is compared, not the element's: instances get numbered names such as
  // "autoaudiosink0".
  const std::string_view name = GST_OBJECT_NAME(factory);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Every element inside `bin`, at any depth.
template <typename Visit>
void for_each_element(GstElement* bin, Visit visit) {
  if (!GST_IS_BIN(bin)) return;
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(bin));
  GValue item = G_VALUE_INIT;
  for (;;) {
    const GstIteratorResult got = gst_iterator_next(it, &item);
    // The bin's content changed during the walk, which starts over. An element may then be visited
    // twice, so a visitor must give the same result when called again for it.
    if (got == GST_ITERATOR_RESYNC) {
      gst_iterator_resync(it);
      continue;
    }
    if (got != GST_ITERATOR_OK) break;
    visit(GST_ELEMENT(g_value_get_object(&item)));
    // Drops the reference held by the item; a visitor that keeps the element must take its own
    // first.
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
}

// The warning `sink` posted when it fell back, taken off the bus with the other warnings;
// messages of other kinds stay for the update.
std::optional<std::string> sink_warning(GstElement* pipeline, GstElement* sink) {
  gst::Owned<GstBus> bus{gst_element_get_bus(pipeline)};
  if (!bus) return std::nullopt;
  std::optional<std::string> text;
  while (GstMessage* raw = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_WARNING)) {
    const gst::OwnedMessage message{raw};
    if (text || GST_MESSAGE_SRC(raw) != GST_OBJECT(sink)) continue;
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_warning(raw, &error, &debug);
    // An empty message counts as no reason, which gives the caller its text without parentheses.
    if (error != nullptr && error->message != nullptr && *error->message != '\0')
      text = error->message;
    if (error != nullptr) g_error_free(error);
    g_free(debug);
  }
  return text;
}

}  // namespace

SoundPlayer::SoundPlayer(SoundPlayer&& other) noexcept
    : error_(std::move(other.error_)), pipeline_(std::exchange(other.pipeline_, nullptr)) {}

SoundPlayer& SoundPlayer::operator=(SoundPlayer&& other) noexcept {
  if (this != &other) {
    // The inner exchange empties `other`, the outer one installs its pipeline here, and the
    // pipeline held until now is what gets released.
    release_sound_pipeline(std::exchange(pipeline_, std::exchange(other.pipeline_, nullptr)));
    error_ = std::move(other.error_);
  }
  return *this;
}

SoundPlayer::~SoundPlayer() {
  release_sound_pipeline(std::exchange(pipeline_, nullptr));
}

Result<SoundPlayer> start_sound_pipeline(const std::filesystem::path& path) {
  if (auto failed = ensure_gstreamer_init()) return Err(*failed);
  // From here on each early return destroys `player`, and with it the pipeline and the elements
  // already added.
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
  // Only this link can be made now: the demuxer creates its output pads after reading the file's
  // header. The handler below must be connected before PAUSED is requested, or the sound pad could
  // appear with nobody listening.
  if (!gst_element_link(source->get(), demuxer->get())) {
    return Err(gst::element_link_failure(source->get(), demuxer->get()));
  }
  connect_audio_pad_linking(demuxer->get(), bin->get());

  // The preroll runs on GStreamer's threads; the updates see when it is done.
  if (gst_element_set_state(player.pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    // Only an immediate refusal ends here. An asynchronous change is the normal answer, and a
    // later failure arrives on the bus, where update_video_sound picks it up.
    return Err(std::string(translate("le son ne démarre pas", "sound does not start")));
  }
  return player;
}

std::optional<std::string> missing_sound_output(SoundPlayer& player) {
  if (player.pipeline_ == nullptr) return std::nullopt;
  // The automatic sink chose its device when the pipeline left NULL, before the preroll.
  gst::Owned<GstElement> automatic;
  for_each_element(player.pipeline_, [&](GstElement* element) {
    if (!automatic && factory_is(element, {"autoaudiosink"}))
      automatic.reset(GST_ELEMENT(gst_object_ref(element)));
  });
  if (!automatic || !GST_IS_BIN(automatic.get())) return std::nullopt;
  bool stand_in = false;
  for_each_element(automatic.get(), [&](GstElement* element) {
    stand_in = stand_in || factory_is(element, {"fakesink", "fakeaudiosink"});
  });
  if (!stand_in) return std::nullopt;
  const std::optional<std::string> reason = sink_warning(player.pipeline_, automatic.get());
  if (!reason) return std::string(translate("aucune sortie son", "no sound output"));
  return fmt::format(fmt::runtime(translate("aucune sortie son ({})", "no sound output ({})")),
                     *reason);
}

Result<SoundPlayer> start_video_sound(const std::filesystem::path& path) {
  auto started = start_sound_pipeline(path);
  if (!started) return started;
  // A sound that plays on nothing is no sound: the window shows it unavailable.
  if (auto missing = missing_sound_output(*started)) return Err(std::move(*missing));
  return started;
}

SoundProbe probe_video_sound(const SoundPlayer& player) {
  SoundProbe probe;
  if (player.pipeline_ == nullptr) return probe;
  (void)gst_element_get_state(player.pipeline_, &probe.current, &probe.pending, 0);
  if (sound_state_settled(probe.current, probe.pending)) {
    gint64 position_ns = -1;
    // A failed or negative answer leaves the position absent, which sound_step treats like a
    // drift: while playing, it seeks to the video's time. 1,500,000,000 ns gives 1.5 s.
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
        // The pointer becomes null before the release, so later calls return at the top and the
        // error is kept for error().
        release_sound_pipeline(std::exchange(player.pipeline_, nullptr));
        return;
      }
    }
  }

  const SoundProbe probe = probe_video_sound(player);
  // With the sound at 10.0 s and the video at 10.2 s, the drift of 0.2 s is left alone; at 10.3 s
  // it passes 0.25 s and a seek to 10,300,000,000 ns is asked for. A paused video asks for no
  // seek.
  const SoundStep step =
      sound_step(probe.current, probe.pending, probe.position_s, playing, video_time_s);
  // A seek or a state change that fails is not reported: the next frame tries again.
  if (step.seek_ns) {
    (void)gst_element_seek_simple(
        pipeline, GST_FORMAT_TIME,
        static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), *step.seek_ns);
  }
  // Comes after the seek, so that a sound leaving PAUSED starts from the new position and not from
  // the old one.
  if (step.request) (void)gst_element_set_state(pipeline, *step.request);
}

}  // namespace vexo
