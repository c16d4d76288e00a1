#pragma once
// Links the demuxer's wanted video pad, once it appears, to the decoding chain of the backend
// and on to the application sink. Runs on the demuxer's streaming thread; its failures go to
// the pipeline's first error, which the start then reports.

#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kelo-video/backends.h"
#include "video_gst/gst_pipeline.h"

namespace vexo::gst {

struct PadAddedContext {
  std::string expected_pad;  // "video_{index}"
  GWeakRef pipeline;
  GWeakRef sink;
  std::shared_ptr<kelo::video::SharedText> first_error;
  std::optional<OutputSize> output_size;
  std::uint8_t backend = 2;
};

// The name of a refused pad link's result; any value below the known ones is a refusal.
const char* pad_link_result_name(int result);

// Connects the handler to the demuxer's "pad-added"; the context lives as long as the
// connection.
void connect_pad_added(GstElement* demuxer, GstElement* pipeline, GstElement* sink,
                       std::uint64_t video_index,
                       std::shared_ptr<kelo::video::SharedText> first_error,
                       std::optional<OutputSize> output_size, std::uint8_t backend);

}  // namespace vexo::gst
