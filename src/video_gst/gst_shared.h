#pragma once
// What the pipeline's start, its pad-added handler and its reader share: the first error
// (kept, never replaced) and owned references to GStreamer objects.

#include <gst/gst.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "kelo-video/backends.h"

namespace vexo::gst {

// Stores `text` unless an earlier error is already there.
inline void store_first_error(kelo::video::SharedText& first_error, std::string_view text) {
  const std::lock_guard lock(first_error.mutex);
  if (first_error.text.empty()) first_error.text = text;
}

inline std::string first_error_text(kelo::video::SharedText& first_error) {
  const std::lock_guard lock(first_error.mutex);
  return first_error.text;
}

struct ObjectUnref {
  void operator()(gpointer object) const { gst_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, ObjectUnref>;

struct CapsUnref {
  void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
using OwnedCaps = std::unique_ptr<GstCaps, CapsUnref>;

struct MessageUnref {
  void operator()(GstMessage* message) const { gst_message_unref(message); }
};
using OwnedMessage = std::unique_ptr<GstMessage, MessageUnref>;

// The message text of an error message.
std::string error_message_text(GstMessage* message);

// Takes the bus's messages off one by one, discarding the others, until an error; its text,
// or nothing once the bus runs empty.
std::optional<std::string> pop_bus_error(GstBus* bus);

// "Failed to link elements 'a' and 'b'" with the two elements' names.
std::string element_link_failure(GstElement* a, GstElement* b);

// An element of the factory, owned (its floating reference sunk); GStreamer's creation
// error text when the factory is missing.
Result<Owned<GstElement>> make_element(const char* factory);

// The bin of a launch description, ghost pads made for its unlinked pads, owned; GStreamer's
// parse error message when it cannot be built.
Result<Owned<GstElement>> parse_bin(const std::string& description);

}  // namespace vexo::gst
