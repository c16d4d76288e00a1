/*
 * Turns GStreamer's failures into text and its new objects into owned references. Errors are
 * copied into strings and freed on the spot, so callers never handle a GError.
 */
#include "video_gst/gst_shared.h"

#include <fmt/format.h>

namespace vexo::gst {

std::string error_message_text(GstMessage* message) {
  GError* error = nullptr;
  // The parse hands over a copy of the error, which is freed below.
  gst_message_parse_error(message, &error, nullptr);
  std::string text = error != nullptr && error->message != nullptr ? error->message : "";
  if (error != nullptr) g_error_free(error);
  return text;
}

std::optional<std::string> pop_bus_error(GstBus* bus) {
  // Each message taken is released at the end of its turn, and the bus is left holding only what
  // follows the error.
  while (OwnedMessage message{gst_bus_pop(bus)}) {
    if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
      return error_message_text(message.get());
    }
  }
  return std::nullopt;
}

std::string element_link_failure(GstElement* a, GstElement* b) {
  // Both names are copies owned by the caller, hence the two frees.
  gchar* name_a = gst_element_get_name(a);
  gchar* name_b = gst_element_get_name(b);
  std::string text = fmt::format("Failed to link elements '{}' and '{}'", name_a, name_b);
  g_free(name_a);
  g_free(name_b);
  return text;
}

Result<Owned<GstElement>> make_element(const char* factory) {
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (element == nullptr) {
    return Err(
        fmt::format("Failed to find element factory with name '{}' for creating element", factory));
  }
  return Owned<GstElement>(GST_ELEMENT(gst_object_ref_sink(element)));
}

Result<Owned<GstElement>> parse_bin(const std::string& description) {
  GError* error = nullptr;
  GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
  // Owned before the error is looked at: a bin returned along with an error is then released on
  // return.
  Owned<GstElement> owned{bin != nullptr ? GST_ELEMENT(gst_object_ref_sink(bin)) : nullptr};
  if (!owned || error != nullptr) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "";
    if (error != nullptr) g_error_free(error);
    return Err(std::move(text));
  }
  return owned;
}

}  // namespace vexo::gst
