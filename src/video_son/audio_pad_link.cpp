#include <cstring>

#include "video_gst/gst_shared.h"
#include "video_son/sound_player.h"

namespace vexo {

namespace {

struct AudioPadTarget {
  GWeakRef target;
};

// On the demuxer's streaming thread. Nothing is reported from here: a sound that cannot be
// linked simply never plays, and the pipeline's bus says why when GStreamer knows.
void link_audio_pad(GstElement*, GstPad* pad, gpointer data) {
  auto& context = *static_cast<AudioPadTarget*>(data);
  gchar* name = gst_pad_get_name(pad);
  const bool first_sound = name != nullptr && std::strcmp(name, "audio_0") == 0;
  g_free(name);
  if (!first_sound) return;
  gst::Owned<GstElement> target{static_cast<GstElement*>(g_weak_ref_get(&context.target))};
  if (!target) return;
  gst::Owned<GstPad> sink{gst_element_get_static_pad(target.get(), "sink")};
  if (!sink || gst_pad_is_linked(sink.get())) return;
  (void)gst_pad_link(pad, sink.get());
}

void free_target(gpointer data, GClosure*) {
  auto* context = static_cast<AudioPadTarget*>(data);
  g_weak_ref_clear(&context->target);
  delete context;
}

}  // namespace

void connect_audio_pad_linking(GstElement* demuxer, GstElement* target) {
  auto* context = new AudioPadTarget{};
  g_weak_ref_init(&context->target, target);
  // The connection owns the context and frees it with the demuxer's handler.
  g_signal_connect_data(demuxer, "pad-added", G_CALLBACK(link_audio_pad), context, free_target,
                        GConnectFlags{});
}

}  // namespace vexo
