#include <fmt/format.h>
#include <gst/gst.h>

#include <mutex>

#include "i18n/i18n.h"
#include "video_gst/gst_pipeline.h"

namespace vexo {

std::optional<std::string> ensure_gstreamer_init() {
  // A function-local static is initialised once even when first reached from several threads.
  static const std::optional<std::string> outcome = []() -> std::optional<std::string> {
    GError* error = nullptr;
    if (gst_init_check(nullptr, nullptr, &error)) return std::nullopt;
    const std::string reason = error != nullptr && error->message != nullptr ? error->message : "";
    if (error != nullptr) g_error_free(error);
    return fmt::format(
        fmt::runtime(translate("GStreamer ne démarre pas : {}", "GStreamer does not start: {}")),
        reason);
  }();
  return outcome;
}

}  // namespace vexo

// GLib's quark table starts as one 16 KB block; the quarks GStreamer registers at its start
// outgrow it, and GLib keeps the old block unreferenced on purpose, since other threads may
// still read it without a lock. GLib is built without frame pointers, so LeakSanitizer's stack
// of that block stops in GLib itself: only allocations made inside GLib are exempt. The
// sanitizer alone calls this; it lives beside the initialisation so that every executable
// that starts GStreamer links it.
// The SRT library, loaded with GStreamer's srt plug-in when the registry is scanned or a
// pipeline looks for an element, keeps an object of its own start-up for the life of the
// process; its stack, like GLib's, ends inside the library.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\n"
         "leak:libsrt-gnutls.so\n";
}
