/*
 * Tries each backend on one file and writes a text report, to a temporary file and to standard
 * output. An attempt builds a real pipeline and polls its channel until a picture, an error, the
 * end or the time limit. The exit status is 0 as soon as one backend has decoded a picture, even
 * if the others failed.
 */
#include "video_gst/video_self_test.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gst/gst.h>

#include <cstdio>
#include <system_error>
#include <thread>

#include "base/atomic_file.h"
#include "base/unicode.h"
#include "kelo-video/backends.h"
#include "video_gst/gst_environment.h"
#include "video_gst/gst_pipeline.h"
#include "video_gst/gst_shared.h"

namespace vexo {

namespace {

// Counted in characters, not bytes, so that accented labels line up too.
constexpr std::size_t kLabelWidth = 26;

std::size_t utf8_length(std::string_view text) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped: "é", bytes C3 A9, counts as 1.
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::string elements_line() {
  std::vector<std::string_view> missing;
  for (const std::string_view name : kSelfTestElements) {
    // Looks the factory up without creating an element; a found one comes with a reference to
    // drop.
    GstElementFactory* factory = gst_element_factory_find(std::string(name).c_str());
    if (factory == nullptr) {
      missing.push_back(name);
    } else {
      gst_object_unref(factory);
    }
  }
  if (missing.empty()) return "éléments : tous présents\n";
  return fmt::format("éléments : absents : {}\n", fmt::join(missing, ", "));
}

SelfTestAttempt try_backend(const std::string& path, std::uint8_t backend,
                            std::chrono::seconds frame_limit) {
  SelfTestClock clock;
  clock.started = std::chrono::steady_clock::now();
  // Track 0 from 1 s on, so the attempt exercises the seek as well. The pipeline is released on
  // return, before the next backend is tried.
  auto built = build_gstreamer_pipeline(path, 0, backend, std::nullopt, 1.0, 4);
  if (!built) return {fmt::format("échec — {}", built.error())};
  return wait_first_frame(built->frames, *built->first_error, clock, frame_limit);
}

}  // namespace

// Time is read and spent through `clock` alone, so a caller can supply its own.
SelfTestAttempt wait_first_frame(BoundedReceiver<kelo::video::Nv12Frame>& frames,
                                 kelo::video::SharedText& first_error, const SelfTestClock& clock,
                                 std::chrono::seconds frame_limit) {
  const auto elapsed = [&] { return clock.now() - clock.started; };
  bool seen_closed = false;
  for (;;) {
    auto got = frames.try_receive();
    if (got.value) {
      const double seconds = std::chrono::duration<double>(elapsed()).count();
      return {
          self_test_frame_outcome(got.value->width, got.value->height, got.value->time_s, seconds),
          true};
    }
    if (got.closed) {
      // The reader stores its error before its sender goes, so the first sight of a closed channel
      // is the moment to read it. Without one the channel is polled once more, and a second close
      // means the stream ended without a picture.
      if (seen_closed) return {"aucune image"};
      seen_closed = true;
      if (std::string error = gst::first_error_text(first_error); !error.empty()) {
        return {fmt::format("échec — {}", error)};
      }
      continue;
    }
    // Compares whole seconds: with a limit of 10 s, the wait ends once 11 s have elapsed.
    if (std::chrono::duration_cast<std::chrono::seconds>(elapsed()) > frame_limit) {
      return {fmt::format("aucune image en {} s", frame_limit.count())};
    }
    clock.sleep(std::chrono::milliseconds(5));
  }
}

std::string self_test_backend_line(std::string_view label, std::string_view outcome) {
  const std::size_t length = utf8_length(label);
  // A label of 10 characters gets 16 spaces; one of 26 or more gets none, and the format's own
  // space still separates it from the outcome.
  const std::string padding(length < kLabelWidth ? kLabelWidth - length : 0, ' ');
  return fmt::format("{}{} {}", label, padding, outcome);
}

std::string self_test_frame_outcome(std::uint32_t width, std::uint32_t height, double time_s,
                                    double elapsed_s) {
  return fmt::format("image {}×{} à {:.3f} s, en {:.2f} s", width, height, time_s, elapsed_s);
}

std::string video_self_test_report(const std::string& path, int& status,
                                   std::chrono::seconds frame_limit) {
  std::string report =
      fmt::format("VexoViewer v{:04d} — essai GStreamer (x86_64)\n", VEXO_BUILD_NUMBER);
  report += fmt::format("fichier  : {}\n", unicode::to_utf8_lossy(path));
  const auto plugins = find_gstreamer_plugins_dir();
  report +=
      plugins ? fmt::format("greffons : embarqués, {}\n", unicode::to_utf8_lossy(plugins->native()))
              : std::string("greffons : ceux du GStreamer installé\n");
  // Failure is assumed until a backend decodes, which also covers the early return below.
  status = 1;
  if (auto failed = ensure_gstreamer_init()) {
    report += fmt::format("échec du démarrage : {}\n", *failed);
    return report;
  }
  gchar* version = gst_version_string();
  report += fmt::format("version  : {}\n", version);
  g_free(version);
  report += elements_line();
  for (const std::uint8_t backend : kSelfTestBackends) {
    const SelfTestAttempt attempt = try_backend(path, backend, frame_limit);
    if (attempt.decoded) status = 0;
    report += self_test_backend_line(kelo::video::backend_label(backend), attempt.outcome) + "\n";
  }
  return report;
}

std::filesystem::path self_test_report_path() {
  // The error-code form does not throw, so a missing temporary folder leads to the fallback.
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  return dir / "VexoViewer-essai-video.txt";
}

int run_video_self_test(const std::string& path) {
  int status = 1;
  const std::string report = video_self_test_report(path, status);
  // rename() replaces a link planted at the report's name instead of writing through it.
  (void)write_file_atomic(self_test_report_path(), report);
  // Printed whether or not the file could be written; the status depends on decoding alone.
  std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);
  return status;
}

}  // namespace vexo
