#pragma once
// The two steps of a pipeline's start that tell why it did not: the wait for the preroll and
// the error text a failed pipeline leaves.

#include <gst/gst.h>

#include <chrono>
#include <optional>
#include <string>

#include "base/result.h"
#include "kelo-video/backends.h"

namespace vexo::gst {

// Asks for PAUSED and polls every 50 ms until it is reached, an error is stored or posted, or
// `limit` passes; a failure leaves the pipeline in NULL.
Result<void> wait_until_paused(GstElement* pipeline, kelo::video::SharedText& first_error,
                               std::chrono::milliseconds limit);

// The stored first error, else the first error message on the bus (the others are dropped).
std::optional<std::string> pipeline_error_text(GstElement* pipeline,
                                               kelo::video::SharedText& first_error);

// The error text of a failed start, then the pipeline set to NULL.
Error stop_with_error(GstElement* pipeline, kelo::video::SharedText& first_error,
                      std::string fallback);

}  // namespace vexo::gst
