#include "video_gst/gst_shared.h"

#include <fmt/format.h>

namespace vexo::gst {

std::string error_message_text(GstMessage* message) {
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  std::string text = error != nullptr && error->message != nullptr ? error->message : "";
  if (error != nullptr) g_error_free(error);
  return text;
}

std::optional<std::string> pop_bus_error(GstBus* bus) {
  while (OwnedMessage message{gst_bus_pop(bus)}) {
    if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
      return error_message_text(message.get());
    }
  }
  return std::nullopt;
}

std::string element_link_failure(GstElement* a, GstElement* b) {
  gchar* name_a = gst_element_get_name(a);
  gchar* name_b = gst_element_get_name(b);
  std::string text = fmt::format("Failed to link elements '{}' and '{}'", name_a, name_b);
  g_free(name_a);
  g_free(name_b);
  return text;
}

}  // namespace vexo::gst
