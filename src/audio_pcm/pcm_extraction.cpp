/*
 * Decodes a video's AAC track into memory as mono 16-bit samples with a GStreamer pipeline. The
 * file source feeds the demuxer, whose sound pad is linked while the pipeline runs to a bin that
 * decodes, converts and resamples into an appsink. One loop pulls from that sink, watches the bus
 * and the stop token, and hands each sample to a `PcmCollector`, which stores it, enforces the cap
 * and sends progress. The worker at the end turns the result into one final message.
 */
#include "audio_pcm/pcm_extraction.h"

#include <fmt/format.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "base/platform.h"
#include "base/unicode.h"
#include "i18n/i18n.h"
#include "video_gst/gst_frame_reader.h"
#include "video_gst/gst_pipeline.h"
#include "video_gst/gst_shared.h"
#include "video_son/sound_player.h"

namespace vexo {

namespace {

// Bounds the wait of one pull, and so how long a stop request or a bus error can go unnoticed
// while no sample comes.
constexpr GstClockTime kPullTimeout = 200 * GST_MSECOND;
// A step of 2 % keeps a whole track to about 50 progress messages, however many buffers it has.
constexpr float kProgressStep = 0.02f;
constexpr std::chrono::milliseconds kCatchUpPause{5};
// The resampler may give a few samples more than the duration says; room for them spares the
// one reservation a copy.
constexpr std::size_t kReserveSlack = 4096;

// The caps fix the layout `append_s16le` and `AudioPcm` rely on: one channel, little-endian 16
// bits, `kPcmRate`. With sync=false the sink gives samples as fast as they are decoded instead of
// at playing speed. The name "sortie" is how the extraction finds the sink again.
std::string pcm_bin_description() {
  return fmt::format(
      "queue ! aacparse ! avdec_aac ! audioconvert ! audioresample ! "
      "audio/x-raw,format=S16LE,channels=1,rate={} ! appsink name=sortie sync=false",
      kPcmRate);
}

Error too_long() {
  return Err(std::string(
      translate("bande son trop longue (plus de 3 h)", "sound track too long (over 3 h)")));
}

Error no_sound() {
  return Err(std::string(translate("pas de son dans cette vidéo", "no sound in this video")));
}

// Whatever state the pipeline reached, it goes to NULL before it is released.
struct PipelineRelease {
  void operator()(GstElement* pipeline) const {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
};
using OwnedPipeline = std::unique_ptr<GstElement, PipelineRelease>;

struct SampleUnref {
  void operator()(GstSample* sample) const { gst_sample_unref(sample); }
};

// Little-endian 16-bit values, two bytes each; a last odd byte is dropped.
void append_s16le(std::vector<std::int16_t>& samples, const std::uint8_t* bytes,
                  std::size_t count) {
  // `count` is in samples, not bytes: the caller must give at least 2 * count bytes.
  const std::size_t old = samples.size();
  samples.resize(old + count);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(samples.data() + old, bytes, count * 2);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      // The low byte comes first: 0x34, 0x12 gives 0x1234.
      samples[old + i] = static_cast<std::int16_t>(
          static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    }
  }
}

// The demuxer keeps the pads it offered until it leaves PAUSED.
bool offers_sound(GstElement* demuxer) {
  return gst::Owned<GstPad>{gst_element_get_static_pad(demuxer, "audio_0")} != nullptr;
}

// What the decoding loop keeps between buffers.
class PcmCollector {
 public:
  PcmCollector(Sender<PcmMessage>& progress, std::size_t max_samples)
      : progress_(progress), max_samples_(max_samples) {}

  // Adds one pulled sample to the track. The only failure is the cap; a sample without a buffer is
  // passed over.
  Result<void> take(GstSample* sample, GstElement* pipeline) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer == nullptr) return Ok();
    if (!first_seen_) {
      // On the file's time line, as the video's times are: an encoder's edit list puts the
      // first presentation time one frame of priming after it.
      t0_ = gst::sample_time(sample, buffer, 0.0);
      first_seen_ = true;
    }
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return Ok();
    // The integer division drops an odd last byte: 5 bytes count as 2 samples.
    const std::size_t count = map.size / 2;
    // Written as a subtraction from the cap, which cannot wrap because `samples_` never holds more
    // than `max_samples_`. With a cap of 100 and 90 held, 10 more fit and 11 do not.
    const bool fits = count <= max_samples_ - samples_.size();
    if (fits) append_s16le(samples_, map.data, count);
    // Unmapped before the cap's error is returned, so both outcomes release the mapping.
    gst_buffer_unmap(buffer, &map);
    if (!fits) return too_long();
    return report_progress(pipeline);
  }

  bool empty() const { return samples_.empty(); }
  double t0() const { return t0_; }
  std::vector<std::int16_t> take_samples() && { return std::move(samples_); }

 private:
  // Runs after each stored buffer. The duration may not be known at first, so a query without an
  // answer is no error: it is tried again at the next buffer. A duration of zero or less turns
  // progress off but not the decoding.
  Result<void> report_progress(GstElement* pipeline) {
    if (!duration_known_) {
      gint64 duration = -1;
      if (!gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration)) return Ok();
      duration_known_ = true;
      duration_s_ = static_cast<double>(duration) / 1e9;
      if (duration_s_ > 0) {
        // A 10 s track reserves 220500 + 4096 = 224596 samples. The comparison with the cap is
        // made in double, before the cast, so a huge duration reserves only the cap.
        const double expected = std::ceil(duration_s_ * kPcmRate) + kReserveSlack;
        samples_.reserve(expected < static_cast<double>(max_samples_)
                             ? static_cast<std::size_t>(expected)
                             : max_samples_);
      }
    }
    if (duration_s_ <= 0) return Ok();
    // 44100 samples of a 10 s track are 2 s of sound, so 0.2; the next message then waits for
    // about 0.22. The fraction can pass 1 when the resampler gives more than the duration says,
    // hence the clamp on sending.
    const auto p =
        static_cast<float>(static_cast<double>(samples_.size()) / kPcmRate / duration_s_);
    if (p - last_sent_ >= kProgressStep) {
      (void)progress_.send(PcmProgress{std::min(p, 1.0f)});
      last_sent_ = p;
    }
    return Ok();
  }

  // Held by reference: the sender must outlive the collector.
  Sender<PcmMessage>& progress_;
  const std::size_t max_samples_;
  std::vector<std::int16_t> samples_;
  bool first_seen_ = false;
  double t0_ = 0.0;
  bool duration_known_ = false;  // queried until a query answers, then kept
  double duration_s_ = 0.0;
  float last_sent_ = 0.0f;
};

}  // namespace

Result<AudioPcm> extract_pcm_audio_capped(const std::filesystem::path& path,
                                          Sender<PcmMessage>& progress, const std::stop_token& stop,
                                          std::size_t max_samples) {
  if (auto failed = ensure_gstreamer_init()) return Err(*failed);
  // A new pipeline has a floating reference; sinking it makes it ours, for `PipelineRelease` to
  // give back.
  OwnedPipeline pipeline{GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)))};
  auto source = gst::make_element("filesrc");
  if (!source) return std::move(source).take_error();
  g_object_set(source->get(), "location", unicode::to_utf8_lossy(path.native()).c_str(), nullptr);
  auto demuxer = gst::make_element("qtdemux");
  if (!demuxer) return std::move(demuxer).take_error();
  auto bin = gst::parse_bin(pcm_bin_description());
  if (!bin) return std::move(bin).take_error();
  gst::Owned<GstElement> sortie{gst_bin_get_by_name(GST_BIN(bin->get()), "sortie")};
  if (!sortie || !GST_IS_APP_SINK(sortie.get())) return Err("appsink introuvable");
  GstAppSink* sink = GST_APP_SINK(sortie.get());

  if (!gst_bin_add(GST_BIN(pipeline.get()), source->get()) ||
      !gst_bin_add(GST_BIN(pipeline.get()), demuxer->get()) ||
      !gst_bin_add(GST_BIN(pipeline.get()), bin->get())) {
    return Err("Failed to add elements");
  }
  if (!gst_element_link(source->get(), demuxer->get())) {
    return Err(gst::element_link_failure(source->get(), demuxer->get()));
  }
  // The demuxer only creates its pads once it has read the file's header, so this link cannot be
  // made now. The handler must be in place before the pipeline starts, or the pad could appear
  // unnoticed.
  connect_audio_pad_linking(demuxer->get(), bin->get());

  // Only an immediate refusal shows here; the change may go on in the background, and later errors
  // come over the bus.
  if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    return Err(std::string(translate("le son ne se décode pas", "the sound does not decode")));
  }
  gst::Owned<GstBus> bus{gst_element_get_bus(pipeline.get())};
  PcmCollector collected(progress, max_samples);
  for (;;) {
    if (bus) {
      // Looked at before the stop token, so an error already posted is what gets reported when
      // both are present. Samples collected so far are given up with it.
      if (auto error = gst::pop_bus_error(bus.get())) {
        // Without a sound track the demuxer's error only says that its pictures went nowhere.
        if (collected.empty() && !offers_sound(demuxer->get())) return no_sound();
        return Err(std::move(*error));
      }
    }
    if (stop.stop_requested()) {
      return Err(std::string(translate("décodage du son arrêté", "sound decoding stopped")));
    }
    std::unique_ptr<GstSample, SampleUnref> sample{gst_app_sink_try_pull_sample(sink, 0)};
    if (!sample) {
      // Caught up with the decoder: a pull that waited now would wake for every buffer, a
      // thread switch each. A short pause lets a batch of them queue up instead.
      std::this_thread::sleep_for(kCatchUpPause);
      sample.reset(gst_app_sink_try_pull_sample(sink, kPullTimeout));
    }
    if (!sample) {
      // An empty pull means either a timeout or the end. The sink reports the end only once its
      // queued samples are drained, so leaving here loses none.
      if (gst_app_sink_is_eos(sink)) break;
      continue;
    }
    if (auto taken = collected.take(sample.get(), pipeline.get()); !taken) {
      return std::move(taken).take_error();
    }
  }
  // A stream can also end without an error and without a single sample; that too is reported as no
  // sound.
  if (collected.empty()) return no_sound();
  const double t0 = collected.t0();
  return AudioPcm{path, std::move(collected).take_samples(), t0, kPcmRate};
}

Result<AudioPcm> extract_pcm_audio(const std::filesystem::path& path, Sender<PcmMessage>& progress,
                                   const std::stop_token& stop) {
  return extract_pcm_audio_capped(path, progress, stop, kPcmMaxSamples);
}

MessageJob<PcmMessage> spawn_pcm_extraction(const std::filesystem::path& path) {
  // The path is copied into the work, which can outlive the caller's reference.
  return start_message_job<PcmMessage>([path](Sender<PcmMessage>& tx, const std::stop_token& stop) {
    platform::name_this_thread("audio-pcm");
    auto got = extract_pcm_audio(path, tx, stop);
    if (got) {
      tx.send(PcmDone{std::make_shared<const AudioPcm>(std::move(got).value())});
    } else {
      // A stopped decoding also ends here, since the extraction returns a stop as an error with
      // its own text.
      tx.send(PcmFailed{std::move(got).take_error().text});
    }
  });
}

}  // namespace vexo
