/*
 * Completes the pipeline while it is already starting, since the demuxer exposes its pads only
 * after reading the file's header. The connection carries a heap context that names the one pad
 * wanted; when that pad appears, its caps choose the codec, a decoding bin is built from a text
 * description, and the bin is added, linked on both sides and started. The context belongs to the
 * signal connection and is freed with it.
 */
#include "video_gst/gst_pad_added.h"

#include <fmt/format.h>

#include "base/result.h"
#include "video_gst/gst_bin_description.h"
#include "video_gst/gst_shared.h"

namespace vexo::gst {

namespace {

// Links the chain from its far end: first the bin to the sink, then the demuxer's pad to the bin,
// so that the way out exists before the way in.
Result<void> link_new_pad(GstPad* pad, const PadAddedContext& context, GstElement* pipeline,
                          GstElement* sink) {
  OwnedCaps caps{gst_pad_get_current_caps(pad)};
  if (!caps || gst_caps_get_size(caps.get()) == 0) return Err("pad sans caps");
  const gchar* structure = gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
  auto codec = gst_codec_of_caps(structure != nullptr ? structure : "");
  if (!codec) return std::move(codec).take_error();

  const std::string description = gst_bin_description(*codec, context.backend, context.output_size);
  GError* error = nullptr;
  // TRUE makes ghost pads for the bin's unlinked ends; the lookup of "sink" below depends on it.
  GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
  if (bin == nullptr || error != nullptr) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "";
    if (error != nullptr) g_error_free(error);
    // The parser can return a bin together with an error. Such a bin is still floating, so its
    // reference is sunk before being dropped.
    if (bin != nullptr) gst_object_unref(gst_object_ref_sink(bin));
    return Err(text);
  }
  if (!gst_bin_add(GST_BIN(pipeline), bin)) {
    gst_object_unref(gst_object_ref_sink(bin));
    return Err("Failed to add element");
  }
  // The pipeline owns the bin from here on, so the failures below return without releasing it.
  if (!gst_element_link(bin, sink)) return Err(element_link_failure(bin, sink));
  Owned<GstPad> bin_sink{gst_element_get_static_pad(bin, "sink")};
  if (!bin_sink) return Err("chaîne sans entrée");
  const GstPadLinkReturn linked = gst_pad_link(pad, bin_sink.get());
  if (linked != GST_PAD_LINK_OK) return Err(pad_link_result_name(linked));
  // A new bin starts in NULL while its parent is already changing state; unless it catches up, it
  // cannot take the demuxer's data.
  if (!gst_element_sync_state_with_parent(bin)) return Err("Failed to sync state with parent");
  return Ok();
}

void on_pad_added(GstElement*, GstPad* pad, gpointer data) {
  auto& context = *static_cast<PadAddedContext*>(data);
  gchar* name = gst_pad_get_name(pad);
  const bool wanted = name != nullptr && context.expected_pad == name;
  g_free(name);
  if (!wanted) return;
  // The context holds weak references because it lives as long as the demuxer, which the pipeline
  // owns: strong ones would form a cycle. Either is null once its object is gone.
  Owned<GstElement> pipeline{static_cast<GstElement*>(g_weak_ref_get(&context.pipeline))};
  Owned<GstElement> sink{static_cast<GstElement*>(g_weak_ref_get(&context.sink))};
  if (!pipeline || !sink) return;
  if (auto linked = link_new_pad(pad, context, pipeline.get(), sink.get()); !linked) {
    store_first_error(*context.first_error, linked.error());
  }
}

void free_context(gpointer data, GClosure*) {
  auto* context = static_cast<PadAddedContext*>(data);
  g_weak_ref_clear(&context->pipeline);
  g_weak_ref_clear(&context->sink);
  delete context;
}

}  // namespace

const char* pad_link_result_name(int result) {
  switch (result) {
    case GST_PAD_LINK_OK:
      return "Ok";
    case GST_PAD_LINK_WRONG_HIERARCHY:
      return "WrongHierarchy";
    case GST_PAD_LINK_WAS_LINKED:
      return "WasLinked";
    case GST_PAD_LINK_WRONG_DIRECTION:
      return "WrongDirection";
    case GST_PAD_LINK_NOFORMAT:
      return "Noformat";
    case GST_PAD_LINK_NOSCHED:
      return "Nosched";
    default:
      return "Refused";
  }
}

void connect_pad_added(GstElement* demuxer, GstElement* pipeline, GstElement* sink,
                       std::uint64_t video_index,
                       std::shared_ptr<kelo::video::SharedText> first_error,
                       std::optional<OutputSize> output_size, std::uint8_t backend) {
  // On the heap from the start, because an initialised GWeakRef must not change address.
  auto context = std::make_unique<PadAddedContext>();
  context->expected_pad = fmt::format("video_{}", video_index);
  g_weak_ref_init(&context->pipeline, pipeline);
  g_weak_ref_init(&context->sink, sink);
  context->first_error = std::move(first_error);
  context->output_size = output_size;
  context->backend = backend;
  // The connection takes the context over, and free_context deletes it when the handler is
  // disconnected or the demuxer destroyed.
  g_signal_connect_data(demuxer, "pad-added", G_CALLBACK(on_pad_added), context.release(),
                        free_context, GConnectFlags{});
}

}  // namespace vexo::gst
