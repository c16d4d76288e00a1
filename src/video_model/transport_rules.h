#pragma once
// What the transport bar, the timeline and the Space key do to the window and the cursor,
// apart from their drawing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "kelo-video/backends.h"
#include "video_decode/architecture_report.h"
#include "video_model/video_window.h"
#include "video_monitor/monitor_state.h"

namespace vexo {

// Play or pause: starting at the end of the session (linked) or of the video (unlinked)
// starts over; `last_tick` is cleared.
void toggle_playback(VideoWindow& window, double& cursor, const Dataset& session);

// Link or unlink; linking moves the cursor to the instant the video shows.
void toggle_link(VideoWindow& window, double& cursor, const Dataset& session);

// The sound button: on or off, and the failure forgotten so that the next update tries again.
void toggle_sound(VideoWindow& window);
// Its hover text: the failure while sound is on and failing, else what on or off means.
std::string sound_button_text(const VideoWindow& window);

// The timeline's result: a wanted video time more than 1e-9 from the shown one moves the
// video there (clamped into [0, duration]) and the cursor to its session time.
void seek_video_to(VideoWindow& window, double& cursor, const Dataset& session, double shown_s,
                   double wanted_s, double duration_s);

// The video time the timeline shows: the playing unlinked clock, else the cursor's video
// time; clamped into [0, duration].
double timeline_shown_time(const VideoWindow& window, const Dataset& session, double cursor,
                           double duration_s);
// The player's positive duration, else the saved one, else 0.
double known_duration(const VideoWindow& window);

// The light-proxy button: whether it exists (searching caches that were never searched) and
// whether light mode is in force; a click fixes the opposite.
bool light_proxy_known(VideoWindow& window);
void toggle_light_proxy(VideoWindow& window);

// The speed list: "×1", "×0.25" and its entries.
inline constexpr double kPlaybackRates[] = {0.25, 0.5, 1.0, 2.0, 4.0};
std::string rate_text(double rate);

// The playback-engine choices applied after the panel, in the bar's order.
void apply_quality_choice(VideoWindow& window, DecodeQuality quality);
void apply_engine_choice(VideoWindow& window, kelo::video::VideoEngine engine);

// The graphics adapter behind a backend label, from the monitor's list.
std::optional<GpuAdapter> gpu_for_backend(const std::vector<GpuAdapter>& adapters,
                                          const std::optional<std::string>& backend_label);
std::string gpu_vendor_name(std::uint16_t vendor);

struct EmulationNote {
  std::string architecture;
  bool host_emulated = false;
};
std::optional<EmulationNote> emulation_note();
// The note of a given report: the emulated host, else an ffmpeg built for another
// architecture than this program ("?" when unknown).
std::optional<EmulationNote> emulation_note_of(const ArchitectureReport& report);

// "NVIDIA · NVDEC · 4096 px · 3 sautées" and its shorter forms.
std::string readout_text(const VideoWindow& window, const std::vector<GpuAdapter>& adapters,
                         const std::optional<EmulationNote>& note);

// The warning while the cursor lies outside the video, and its hint about local clocks.
std::string outside_video_text(double gap_s);
std::optional<std::string> outside_video_hint(double gap_s);

// "{:.0}° / {:.0}° · {:.0}°" of a view, localised.
std::string view_angles_text(const VideoView& view);

// Minutes and seconds of the timeline: 1:05.3, "—" when not finite.
std::string timeline_time_text(double t);
// "{} / {}" of the shown time and the length, localised: 1:05,3 / 12:34,0 in French.
std::string timeline_label_text(double shown_s, double length_s);

}  // namespace vexo
