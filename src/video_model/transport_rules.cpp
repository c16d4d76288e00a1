/*
 * Carries out what the transport controls ask of the video window, and turns the window's state
 * into the short texts shown around the picture. The toggles, the seek and the engine choices
 * write the window and, where session and video must show the same instant, the caller's cursor
 * too, converted by `session_time_of`. The timeline goes the other way: it derives a video time
 * from the cursor, unless an unlinked video is playing on its own clock. Quality and engine
 * choices record their new state first and call `set_decode_cap` last.
 */
#include "video_model/transport_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "data/duration_text.h"
#include "i18n/i18n.h"
#include "video_decode/ffmpeg_discovery.h"
#include "video_model/adaptive_decoding.h"
#include "video_model/video_clocks.h"
#include "video_model/video_window_update.h"
#include "video_player/lrv_proxy.h"

namespace vexo {

namespace {

// In seconds: the least difference that counts as a seek, and how far short of the duration a
// clock may stop through rounding and still count as at the end.
constexpr double kSeekTolerance = 1e-9;
constexpr std::uint16_t kVendorNvidia = 0x10DE;
constexpr std::uint16_t kVendorIntel = 0x8086;

// Which adapter a hardware backend decodes on.
enum class AdapterRule : std::uint8_t { FirstNvidia, FirstIntel, FirstListed };

struct BackendAdapter {
  std::string_view label;
  AdapterRule rule;
};

// CUDA runs on NVIDIA cards only and Quick Sync on Intel's; VA-API opens the first render
// node, which is the first adapter the monitor lists. The processor backends use no card.
constexpr BackendAdapter kBackendAdapters[] = {
    {"NVDEC", AdapterRule::FirstNvidia},
    {"GStreamer · NVDEC", AdapterRule::FirstNvidia},
    {"Intel Quick Sync", AdapterRule::FirstIntel},
    {"VA-API", AdapterRule::FirstListed},
    {"GStreamer · VA-API", AdapterRule::FirstListed},
};

// Returns a copy of the match; with two cards of one vendor, the order of the list decides.
std::optional<GpuAdapter> first_of_vendor(const std::vector<GpuAdapter>& adapters,
                                          std::uint16_t vendor) {
  const auto it = std::find_if(adapters.begin(), adapters.end(),
                               [vendor](const GpuAdapter& a) { return a.vendor_id == vendor; });
  if (it == adapters.end()) return std::nullopt;
  return *it;
}

// Fills a light-proxy cache that was never searched; true when it holds a proxy.
bool proxy_found(LrvSearch& cache, const std::filesystem::path& video) {
  // The outer optional says whether a search ran, the inner one what it found, so a video without
  // a proxy is searched once and not at each call.
  if (!cache) cache = find_lrv_proxy(video);
  return cache->has_value();
}

// Whole degrees, without the "-0" a small negative angle would print.
std::string whole_degrees(float deg) {
  std::string text = fmt::format("{:.0f}", deg);
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

// [SECTION] Play, link and seek

void toggle_playback(VideoWindow& window, double& cursor, const Dataset& session) {
  if (!window.playing) {
    const SessionSpan span = session_span(session);
    if (window.settings.linked) {
      // `span.end` lies 1e-9 before the last sample, so a cursor standing on that sample counts as
      // at the end: with samples from 0 to 90 s, a cursor at 90 goes back to 0.
      if (cursor >= span.end) cursor = span.start;
    } else if (window.player && window.player->duration_s > 0 &&
               window.clock_s >= window.player->duration_s - kSeekTolerance) {
      // Unlinked, the video's own clock decides, and the cursor follows to the session time of the
      // first frame. That need not be 0: with an offset of 5 s and no epochs it is -5.
      window.clock_s = 0.0;
      cursor = session_time_of(window, session, 0.0);
    }
  }
  window.playing = !window.playing;
  // Cleared on pause as well as on start, so that no tick from before the switch is left to
  // measure elapsed time from.
  window.last_tick.reset();
}

void toggle_link(VideoWindow& window, double& cursor, const Dataset& session) {
  window.settings.linked = !window.settings.linked;
  // Tested after the flip: linking brings the cursor to the picture, while unlinking leaves both
  // where they are.
  if (window.settings.linked) cursor = session_time_of(window, session, window.clock_s);
}

void toggle_sound(VideoWindow& window) {
  window.sound_on = !window.sound_on;
  window.sound_error.reset();
}

std::string sound_button_text(const VideoWindow& window) {
  if (!window.sound_on) {
    return std::string(translate("Son coupé. Cliquer pour entendre la vidéo pendant la lecture.",
                                 "Sound off. Click to hear the video during playback."));
  }
  if (window.sound_error) {
    // The text is picked by language at run time, so fmt cannot check it when compiling: both
    // languages must keep exactly one placeholder.
    return fmt::format(fmt::runtime(translate("Son indisponible : {}", "Sound unavailable: {}")),
                       *window.sound_error);
  }
  return std::string(translate(
      "Son activé : il joue pendant la lecture, à vitesse normale. Cliquer pour le couper.",
      "Sound on: it plays during playback, at normal speed. Click to mute it."));
}

void seek_video_to(VideoWindow& window, double& cursor, const Dataset& session, double shown_s,
                   double wanted_s, double duration_s) {
  // Written as a negation so that a NaN difference also returns here, before it can reach the
  // clock or the cursor.
  if (!(std::fabs(wanted_s - shown_s) > kSeekTolerance)) return;
  // Unlike `std::clamp`, this order is defined for a negative duration too, and gives 0. A wanted
  // 75 s in a 60 s video becomes 60.
  const double video_t = std::max(0.0, std::min(wanted_s, duration_s));
  window.clock_s = video_t;
  cursor = session_time_of(window, session, video_t);
  // The remembered cursor moves along, so comparing the two does not show this seek as a second
  // move.
  window.last_cursor_s = cursor;
}

double timeline_shown_time(const VideoWindow& window, const Dataset& session, double cursor,
                           double duration_s) {
  // Paused or linked, the cursor leads. With an offset of 5 s and no epochs, a cursor at -8 means
  // video time -3, shown as 0.
  const double video_t = window.playing && !window.settings.linked
                             ? window.clock_s
                             : video_time_of(window, session, cursor);
  return std::max(0.0, std::min(video_t, duration_s));
}

double known_duration(const VideoWindow& window) {
  // The saved duration stands in while there is no player or it reports no positive length; a
  // final 0 pins the clamped timeline times to 0.
  if (window.player && window.player->duration_s > 0) return window.player->duration_s;
  return window.duration_s.value_or(0.0);
}

// [SECTION] Light proxy and speed

bool light_proxy_known(VideoWindow& window) {
  if (!window.spherical) return false;
  if (proxy_found(window.lrv_path, window.path)) return true;
  // Stops at the first proxy found, so the caches of later places may still be unsearched
  // afterwards.
  for (VideoPlace& place : window.places) {
    if (place.source.spherical && proxy_found(place.lrv_path, place.source.path)) return true;
  }
  return false;
}

void toggle_light_proxy(VideoWindow& window) {
  switch (video_lane_detail(window.settings)) {
    case LaneDetail::Light:
      window.settings.lane_detail = LaneDetail::Full;
      break;
    case LaneDetail::Full:
      window.settings.lane_detail = LaneDetail::Light;
      break;
    case LaneDetail::Auto:
      // Auto has no opposite of its own, so the click goes by the mode now in force. It fixes the
      // choice: no click here leads back to Auto.
      window.settings.lane_detail = light_mode(window) ? LaneDetail::Full : LaneDetail::Light;
      break;
  }
}

std::string rate_text(double rate) {
  return fmt::format("×{}", rate);
}

// [SECTION] Engine panel choices

void apply_quality_choice(VideoWindow& window, DecodeQuality quality) {
  // Choosing the current quality again must not reopen the players or forget the adaptation so
  // far.
  if (quality == video_quality(window.settings)) return;
  window.settings.quality = quality;
  // What was adapted under the old quality says nothing about the new one, which starts without a
  // downgrade counted.
  window.eased = false;
  window.downgrades = 0;
  window.adapt_step = AdaptStep{};
  // The cap change drops every player and opening: all reopen with the new cap.
  set_decode_cap(window, decode_cap_for(quality));
}

void apply_engine_choice(VideoWindow& window, kelo::video::VideoEngine engine) {
  if (engine == video_engine_from_env()) return;
  set_video_engine(engine);
  // The cap keeps its value; the engine is set beforehand so that whatever this call reopens uses
  // the new one.
  set_decode_cap(window, window.decode_cap);
}

// [SECTION] Decoding card and emulation

std::optional<GpuAdapter> gpu_for_backend(const std::vector<GpuAdapter>& adapters,
                                          const std::optional<std::string>& backend_label) {
  if (!backend_label) return std::nullopt;
  // Labels are compared whole, so each GStreamer variant needs its own row; a label without a row
  // gives no card.
  const auto it = std::find_if(std::begin(kBackendAdapters), std::end(kBackendAdapters),
                               [&](const BackendAdapter& b) { return b.label == *backend_label; });
  if (it == std::end(kBackendAdapters)) return std::nullopt;
  switch (it->rule) {
    case AdapterRule::FirstNvidia:
      return first_of_vendor(adapters, kVendorNvidia);
    case AdapterRule::FirstIntel:
      return first_of_vendor(adapters, kVendorIntel);
    case AdapterRule::FirstListed:
      // `front()` on an empty list is undefined.
      if (adapters.empty()) return std::nullopt;
      return adapters.front();
  }
  return std::nullopt;
}

// Takes a PCI vendor id, two of which mean AMD. An unlisted id still gives a text, so the
// readout's prefix is not left blank.
std::string gpu_vendor_name(std::uint16_t vendor) {
  switch (vendor) {
    case 0x1002:
    case 0x1022:
      return "AMD";
    case kVendorNvidia:
      return "NVIDIA";
    case 0x13B5:
      return "ARM";
    case 0x1414:
      return "logiciel";
    case 0x5143:
      return "Qualcomm";
    case kVendorIntel:
      return "Intel";
    default:
      return "carte inconnue";
  }
}

std::optional<EmulationNote> emulation_note_of(const ArchitectureReport& report) {
  // Only one note is returned, and an emulated host comes before a differing ffmpeg; the flag
  // tells the two apart.
  if (report.emulated_host) return EmulationNote{*report.emulated_host, true};
  // An ffmpeg of this program's own architecture runs natively.
  if (report.ffmpeg_arch && *report.ffmpeg_arch != report.app_arch)
    return EmulationNote{*report.ffmpeg_arch, false};
  return std::nullopt;
}

std::optional<EmulationNote> emulation_note() {
  return emulation_note_of(video_architecture_report());
}

std::string readout_text(const VideoWindow& window, const std::vector<GpuAdapter>& adapters,
                         const std::optional<EmulationNote>& note) {
  // Each optional part brings its own leading separator, so a missing one leaves no stray dot.
  const std::string emulated = note ? translate(" · émulé", " · emulated") : "";
  std::string dropped;
  std::optional<std::string> label;
  if (window.player) {
    const std::uint64_t n = window.player->skipped_frames;
    // A count of 1 gives " · 1 sautée", 3 gives " · 3 sautées".
    if (n != 0) dropped = fmt::format(" · {} sautée{}", n, n == 1 ? "" : "s");
    label = decoder_status(window.player->status).backend_label;
  }
  // Without a player or a reported backend, the cap is still shown: "4096 px".
  if (!label) return fmt::format("{} px{}{}", window.decode_cap, dropped, emulated);
  const auto card = gpu_for_backend(adapters, label);
  const std::string prefix = card ? gpu_vendor_name(card->vendor_id) + " · " : "";
  return fmt::format("{}{} · {} px{}{}", prefix, *label, window.decode_cap, dropped, emulated);
}

// [SECTION] Texts of the pane

std::string outside_video_text(double gap_s) {
  return fmt::format(fmt::runtime(translate(
                         "Le curseur tombe hors de la vidéo, de {} — l'image ne peut pas suivre.",
                         "The cursor falls outside the video, by {} — the picture cannot follow.")),
                     format_duration_short(gap_s));
}

std::optional<std::string> outside_video_hint(double gap_s) {
  // 7200 s is 2.00 h and gets the hint; 600 s is about 0.17 h and gets none.
  const double hours = gap_s / 3600.0;
  // A quarter of an hour or more: more than any drift, the mark of a clock on local time.
  if (!(std::fabs(hours) >= 0.25)) return std::nullopt;
  return localize_numbers(fmt::format(
      fmt::runtime(translate("Écart d'environ {:.2f} h : une horloge est réglée sur l'heure "
                             "locale. Fichier → Importer vidéo… propose de la corriger.",
                             "About {:.2f} h apart: a clock is set to local time. File → Import "
                             "video… offers to correct it.")),
      hours));
}

std::string view_angles_text(const VideoView& view) {
  // Yaw -0.3, pitch 12.6 and a field of 100 read "0° / 13° · 100°".
  return localize_numbers(fmt::format("{}° / {}° · {}°", whole_degrees(view.yaw),
                                      whole_degrees(view.pitch), whole_degrees(view.fov)));
}

std::string timeline_time_text(double t) {
  if (!std::isfinite(t)) return "—";
  const double u = std::max(t, 0.0);
  double minutes = std::floor(u / 60.0);
  // Padded to four characters: 65.3 s leaves 5.3 after one minute and reads "1:05.3". Hours are
  // not split off, so 3725 s reads "62:05.0".
  std::string seconds = fmt::format("{:04.1f}", u - 60.0 * minutes);
  // Just under a whole minute the tenths round up to 60.0: that is the next minute.
  if (seconds == "60.0") {
    // For 119.97 s, 59.97 prints as "60.0", and the text becomes "2:00.0".
    minutes += 1.0;
    seconds = "00.0";
  }
  return fmt::format("{:.0f}:{}", minutes, seconds);
}

std::string timeline_label_text(double shown_s, double length_s) {
  return localize_numbers(
      fmt::format("{} / {}", timeline_time_text(shown_s), timeline_time_text(length_s)));
}

}  // namespace vexo
