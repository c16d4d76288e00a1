#pragma once
// GLib's own threads are not built for ThreadSanitizer, which reports them by the score: the
// tests that run GStreamer pipelines skip under it. The other sanitizer build runs them.

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
#define VEXO_SKIP_GSTREAMER_UNDER_TSAN() GTEST_SKIP() << "GStreamer under ThreadSanitizer"
#else
#define VEXO_SKIP_GSTREAMER_UNDER_TSAN() static_cast<void>(0)
#endif
