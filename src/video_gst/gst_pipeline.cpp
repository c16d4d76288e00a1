/*
 * Builds and starts a decoding pipeline in a fixed order: elements, pad handler, preroll, optional
 * seek, PLAYING, then the reader thread. The decoding chain is not built here: the pad handler
 * inserts it during the preroll, so its failures come back through the shared first error, which
 * the waits poll beside the bus. The handle owns the pipeline from its creation, so an early
 * return releases whatever has been built.
 */
#include "video_gst/gst_pipeline.h"

#include <fmt/format.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cmath>
#include <system_error>
#include <thread>

#include "base/thread_retirement.h"
#include "base/unicode.h"
#include "i18n/i18n.h"
#include "video_gst/gst_frame_reader.h"
#include "video_gst/gst_pad_added.h"
#include "video_gst/gst_shared.h"
#include "video_gst/gst_start.h"

namespace vexo {

// Filled in stages: `stop` stays null and `reader` empty until the pipeline plays, so a release
// must cope with a half-built one.
struct GstPipelineRef {
  GstElement* pipeline = nullptr;  // owned reference
  std::shared_ptr<std::atomic<bool>> stop;
  RetiringThread reader;
};

namespace {

using kelo::video::SharedText;

// Stops the reader, sets the pipeline to NULL and drops it. The reader sees `stop` within one
// pull time-out, or the closed channel once the handle's receiver goes; it is joined off this
// thread.
void release_pipeline(GstPipelineRef* ref) {
  if (ref == nullptr) return;
  // The flag goes up before the state change, so the reader finds it set when its pull returns.
  if (ref->stop) ref->stop->store(true);
  if (ref->pipeline != nullptr) {
    // An element must be back in NULL before its last reference goes.
    gst_element_set_state(ref->pipeline, GST_STATE_NULL);
    gst_object_unref(ref->pipeline);
  }
  delete ref;
}

// Bounds the extra wait for an element's error after a start has failed.
constexpr GstClockTime kLateErrorWait = 200 * GST_MSECOND;

using PipelineHandle = std::unique_ptr<GstPipelineRef, void (*)(GstPipelineRef*)>;

// The element comes back with a floating reference: the caller adds it to a bin, which takes it,
// or sinks and drops it.
Result<GstElement*> make_element(const char* factory) {
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (element == nullptr) {
    return Err(
        fmt::format("Failed to find element factory with name '{}' for creating element", factory));
  }
  return element;
}

GstElement* make_app_sink() {
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (sink == nullptr) return nullptr;
  gst::OwnedCaps caps{gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "NV12", nullptr)};
  // With two buffers at most and `drop` off, a slow reader holds the decoder back instead of
  // losing pictures. `sync` off delivers them as fast as they are decoded, not at the clock's
  // pace. The sink keeps its own reference to the caps.
  g_object_set(sink, "caps", caps.get(), "max-buffers", 2U, "drop", FALSE, "sync", FALSE, nullptr);
  return sink;
}

}  // namespace

namespace gst {

std::optional<std::string> pipeline_error_text(GstElement* pipeline, SharedText& first_error) {
  // The stored error comes first: the pad handler's failures are written there and not posted on
  // the bus.
  if (std::string stored = first_error_text(first_error); !stored.empty()) return stored;
  Owned<GstBus> bus{gst_element_get_bus(pipeline)};
  if (!bus) return std::nullopt;
  return pop_bus_error(bus.get());
}

Error stop_with_error(GstElement* pipeline, SharedText& first_error, std::string fallback) {
  std::optional<std::string> text = pipeline_error_text(pipeline, first_error);
  if (!text) {
    // A failed state change can be told before the element's error reaches the pipeline's
    // bus: give that error a moment, as it says more than the fallback.
    Owned<GstBus> bus{gst_element_get_bus(pipeline)};
    if (bus) {
      // Other messages are discarded while it waits; the pop returns as soon as an error arrives.
      if (OwnedMessage error{
              gst_bus_timed_pop_filtered(bus.get(), kLateErrorWait, GST_MESSAGE_ERROR)}) {
        text = error_message_text(error.get());
      }
    }
  }
  // Going to NULL flushes the bus, and its error with it: the text is read first.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  return Err(text.value_or(std::move(fallback)));
}

// A start usually completes asynchronously, so the first call only reports immediate refusals and
// the loop watches the rest. Each way of failing goes through `fail`, which reads the error and
// then resets the pipeline.
Result<void> wait_until_paused(GstElement* pipeline, SharedText& first_error,
                               std::chrono::milliseconds limit) {
  const auto fail = [&]() -> Result<void> {
    return stop_with_error(
        pipeline, first_error,
        std::string(translate("le pipeline ne démarre pas", "the pipeline does not start")));
  };
  if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return fail();
  Owned<GstBus> bus{gst_element_get_bus(pipeline)};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    GstState current = GST_STATE_VOID_PENDING;
    // This wait also paces the loop: while the change is pending, each turn lasts up to 50 ms.
    if (gst_element_get_state(pipeline, &current, nullptr, 50 * GST_MSECOND) ==
        GST_STATE_CHANGE_FAILURE) {
      return fail();
    }
    if (current == GST_STATE_PAUSED) return Ok();
    if (!first_error_text(first_error).empty()) return fail();
    if (bus) {
      // Only peeked at, so that the error is still on the bus when stop_with_error takes its text.
      if (GstMessage* head = gst_bus_peek(bus.get())) {
        const bool error = GST_MESSAGE_TYPE(head) == GST_MESSAGE_ERROR;
        gst_message_unref(head);
        if (error) return fail();
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) return fail();
  }
}

}  // namespace gst

Result<GstVideoPipeline> build_gstreamer_pipeline(const std::filesystem::path& path,
                                                  std::uint64_t video_index, std::uint8_t backend,
                                                  std::optional<OutputSize> output_size,
                                                  double start_s, std::uint64_t capacity,
                                                  std::chrono::milliseconds paused_wait) {
  if (auto failed = ensure_gstreamer_init()) return Err(*failed);
  PipelineHandle handle(new GstPipelineRef{}, release_pipeline);
  handle->pipeline = gst_pipeline_new(nullptr);
  // A new pipeline has a floating reference; sinking it makes it the one that release_pipeline
  // drops.
  gst_object_ref_sink(handle->pipeline);
  GstElement* pipeline = handle->pipeline;

  auto source = make_element("filesrc");
  if (!source) return std::move(source).take_error();
  g_object_set(*source, "location", unicode::to_utf8_lossy(path.native()).c_str(), nullptr);
  auto demuxer = make_element("qtdemux");
  if (!demuxer) {
    // Not in a bin yet, so nothing else would free the source.
    gst_object_unref(gst_object_ref_sink(*source));
    return std::move(demuxer).take_error();
  }
  GstElement* sink = make_app_sink();
  if (sink == nullptr) {
    gst_object_unref(gst_object_ref_sink(*source));
    gst_object_unref(gst_object_ref_sink(*demuxer));
    return Err("Failed to find element factory with name 'appsink' for creating element");
  }
  // The pipeline now owns the three elements, and the failures below leave them to the handle.
  gst_bin_add_many(GST_BIN(pipeline), *source, *demuxer, sink, nullptr);
  if (!gst_element_link(*source, *demuxer))
    return Err(gst::element_link_failure(*source, *demuxer));

  auto first_error = std::make_shared<SharedText>();
  // Connected before PAUSED is asked for, as the demuxer's pads appear during that state change.
  // Nothing else joins the demuxer to the sink.
  gst::connect_pad_added(*demuxer, pipeline, sink, video_index, first_error, output_size, backend);

  if (auto paused = gst::wait_until_paused(pipeline, *first_error, paused_wait); !paused) {
    return std::move(paused).take_error();
  }
  // The seek comes after the first preroll, when the demuxer knows the file and the chain is
  // linked. A start of 1.5 s becomes position 1500000000. FLUSH discards what was already decoded,
  // and ACCURATE asks for that exact position and not a nearby key frame.
  if (start_s > 0) {
    const auto position = static_cast<gint64>(std::llround(start_s * 1e9));
    if (!gst_element_seek_simple(
            pipeline, GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), position)) {
      gst_element_set_state(pipeline, GST_STATE_NULL);
      return Err(fmt::format(fmt::runtime(translate("saut impossible : {}", "cannot seek: {}")),
                             "Failed to seek"));
    }
    if (auto paused = gst::wait_until_paused(pipeline, *first_error, paused_wait); !paused) {
      return std::move(paused).take_error();
    }
  }
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    return gst::stop_with_error(pipeline, *first_error, "PLAYING refusé");
  }

  // A capacity of 0 is raised to 1.
  auto [sender, receiver] = make_bounded_channel<kelo::video::Nv12Frame>(
      static_cast<std::size_t>(std::max<std::uint64_t>(capacity, 1)));
  handle->stop = std::make_shared<std::atomic<bool>>(false);
  // The reader gets references of its own to the sink and the bus, since its thread may still be
  // finishing after the handle has dropped the pipeline.
  gst::FrameReaderInputs inputs{
      gst::Owned<GstAppSink>(GST_APP_SINK(gst_object_ref(sink))),
      gst::Owned<GstBus>(gst_element_get_bus(pipeline)),
      std::move(sender),
      handle->stop,
      first_error,
      start_s,
  };
  try {
    handle->reader =
        RetiringThread(std::jthread([inputs = std::move(inputs)](std::stop_token token) mutable {
          gst::pull_appsink_frame(std::move(inputs), token);
        }));
  } catch (const std::system_error& e) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return Err(e.what());
  }
  // Copied before the handle is moved into the result, so the caller shares the flag the reader
  // watches.
  std::shared_ptr<std::atomic<bool>> stop = handle->stop;
  return GstVideoPipeline{std::move(receiver), std::move(handle), std::move(first_error),
                          std::move(stop), false};
}

}  // namespace vexo
