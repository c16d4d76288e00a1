/*
 * Writes the French text report on what affects playback fluidity, one labelled line per figure.
 * playback_report measures the machine through report_machine, then playback_report_for combines
 * those figures with the window's state and the caller's monitor readings. Values that are not
 * known yet get a wording of their own or a neutral zero, so the report can be made without a
 * player. The small helpers above turn single values into text and change nothing.
 */
#include "video_model/playback_report.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string_view>
#include <utility>

#include "video_monitor/diagnosis.h"

namespace vexo {

namespace {

// Must match the backend label exactly: hardware_text uses it to tell software decoding from a
// card not identified yet.
constexpr std::string_view kProcessorLabel = "processeur";

// The backends whose decoder shrinks the frames on the card before they are downloaded
// (CUDA's, Quick Sync's and the GStreamer chains' scalers); ffmpeg's VA-API chain and the
// processor backends shrink them after.
constexpr std::string_view kScaledOnCard[] = {"NVDEC", "Intel Quick Sync", "GStreamer · NVDEC",
                                              "GStreamer · VA-API"};

std::string_view lane_name(LaneDetail lane) {
  switch (lane) {
    case LaneDetail::Full:
      return "Full";
    case LaneDetail::Light:
      return "Light";
    case LaneDetail::Auto:
      break;
  }
  return "Auto";
}

// The adapter wins when there is one, and its vendor number is written as four hexadecimal digits:
// 4318 reads 10de. An absent label never equals the processor's, so it gives the "not yet" text.
std::string hardware_text(const std::optional<GpuAdapter>& adapter,
                          const std::optional<std::string>& label) {
  if (adapter) {
    return fmt::format("{} ({}, {:04x})", adapter->name, gpu_vendor_name(adapter->vendor_id),
                       adapter->vendor_id);
  }
  if (label == kProcessorLabel) return "aucun : décodage logiciel";
  return "pas encore relevé";
}

std::string_view reduction_text(const std::optional<VideoPlayer>& player,
                                const std::optional<std::string>& label) {
  // Without a player, or with one that does not scale, there is no reduction to locate. A scaled
  // player whose label is absent or not in the list above is reported as reduced by the processor.
  if (!player || !player->scaled) return "aucune (taille d'origine)";
  const bool on_card = label && std::find(std::begin(kScaledOnCard), std::end(kScaledOnCard),
                                          *label) != std::end(kScaledOnCard);
  return on_card ? "sur la carte, avant le transfert" : "par le processeur, après le transfert";
}

// Appends to the report in place. The format string is tied to the argument types, so a mismatch
// can be caught when compiling.
template <typename... Args>
void put(std::string& out, fmt::format_string<Args...> templ, Args&&... args) {
  fmt::format_to(std::back_inserter(out), templ, std::forward<Args>(args)...);
}

// The monitor counts no threads of ffmpeg's own: the threads it may run on are the logical
// processors, as the monitor's own load text says.
std::string ffmpeg_load_line(const VideoMonitorState& monitor) {
  // The load is a percentage of one core, not of the machine: 250 means two and a half cores busy.
  // A zero processor count means the monitor has no reading to relate it to.
  if (!monitor.ffmpeg_load || monitor.logical_cpus == 0) return "pas encore relevée";
  return fmt::format("{:.0f} % d'un cœur, sur {} fils", *monitor.ffmpeg_load, monitor.logical_cpus);
}

std::string engine_use_line(const VideoMonitorState& monitor) {
  // No counter is not the same as an idle engine, which would read 0 %.
  if (!monitor.gpu_decode) return "compteur indisponible";
  return fmt::format("{:.0f} % d'occupation", *monitor.gpu_decode);
}

// Counts the tracks switched on in the player's mask. The report shows this against the mask's
// size, such as 1 of 2.
std::size_t decoded_tracks(const VideoPlayer& player) {
  return static_cast<std::size_t>(
      std::count(player.track_mask.begin(), player.track_mask.end(), true));
}

}  // namespace

std::vector<std::string> adapter_list_texts(const std::vector<GpuAdapter>& adapters) {
  std::vector<std::string> texts;
  texts.reserve(adapters.size());
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    // The number is the adapter's position in the given list, starting at 0, so the texts keep the
    // list's order.
    texts.push_back(
        fmt::format("{}: {} ({})", i, adapters[i].name, gpu_vendor_name(adapters[i].vendor_id)));
  }
  return texts;
}

std::vector<std::string> view_list_texts(const std::vector<VideoView>& views) {
  std::vector<std::string> texts;
  texts.reserve(views.size());
  for (const VideoView& v : views) {
    // One text per view, such as "90° de champ sur 1280×720 px".
    texts.push_back(fmt::format("{:.0f}° de champ sur {}×{} px", v.fov, v.display_size.width,
                                v.display_size.height));
  }
  return texts;
}

std::size_t places_on_proxy(const VideoWindow& window) {
  // A place still without a player is not counted, so the figure can rise while places open.
  return static_cast<std::size_t>(
      std::count_if(window.places.begin(), window.places.end(),
                    [](const VideoPlace& p) { return p.player && p.player->proxy_360; }));
}

ReportMachine report_machine() {
  // Two process lookups by name, made afresh at each call.
  return ReportMachine{video_architecture_report(), process_usage(kFfmpegProcessName),
                       process_usage(kProgramProcessName)};
}

std::string playback_report(const VideoWindow& window, const ReportInputs& inputs) {
  // Blocks for as long as the process listing takes. playback_report_for avoids that cost when the
  // figures are already at hand.
  return playback_report_for(window, inputs, report_machine());
}

std::string playback_report_for(const VideoWindow& window, const ReportInputs& inputs,
                                const ReportMachine& machine) {
  const ArchitectureReport& arch = machine.architecture;
  const std::optional<VideoPlayer>& player = window.player;
  // A copy taken once, so that the label, the diagnosis and the error line all describe the same
  // moment. Without a player it is a default status.
  const kelo::video::DecoderStatus status =
      player ? decoder_status(player->status) : kelo::video::DecoderStatus{};
  // Refers into the local status above, which must therefore stay alive until the report is
  // complete.
  const std::optional<std::string>& label = status.backend_label;
  // Zero without a player, as no ring of pictures exists then.
  const std::size_t ring = player ? kRingCapacity : 0;
  const double film_rate = player ? player->frame_rate : 0.0;
  const VideoMonitorState& monitor = inputs.monitor;

  std::string out;
  // The build number is padded to four digits: 57 gives v0057.
  put(out, "VexoViewer v{:04d}\n", VEXO_BUILD_NUMBER);
  // Under emulation the host's architecture differs from the program's, so the two lines differ.
  // Otherwise both show the program's.
  put(out, "machine        : {}\n", arch.emulated_host.value_or(arch.app_arch));
  put(out, "application    : {}\n", arch.app_arch);
  put(out, "ffmpeg         : {} — {}\n",
      arch.ffmpeg_path ? arch.ffmpeg_path->string() : "introuvable",
      arch.ffmpeg_arch.value_or("?"));
  put(out, "film           : {}\n", window.path.string());
  put(out, "vue calculée   : {}\n", window.gpu_view ? "carte graphique (shader)" : "processeur");
  put(out, "accélération   : {}\n", label.value_or("aucune"));
  put(out, "matériel       : {}\n", hardware_text(inputs.adapter, label));
  if (!monitor.adapters.empty()) {
    // The joined list is a temporary that fmt::join only refers to. It lives until the end of this
    // statement, so the join must not be stored for later use.
    put(out, "cartes vues    : {}\n", fmt::join(adapter_list_texts(monitor.adapters), " · "));
  }
  put(out, "finesse        : {} px{}\n", window.decode_cap,
      window.half_rate ? " · demi-cadence" : "");
  put(out, "réduction      : {}\n", reduction_text(player, label));
  put(out, "images à l'écran : {:.0f} par seconde (film à {:.2f})\n", window.shown_fps, film_rate);
  put(out, "images sautées : {}\n", player ? player->skipped_frames : 0);
  put(out, "réserve d'images : {:.1f} sur {}\n", window.buffered_frames, ring);
  // Without a player there is no mask to count, so the line is left out rather than shown as 0 of
  // 0.
  if (player) {
    put(out, "pistes décodées : {} sur {}\n", decoded_tracks(*player), player->track_mask.size());
  }
  if (!window.places.empty()) {
    put(out, "comparaison     : {} piste(s), {} en .LRV ({})\n", window.places.size(),
        places_on_proxy(window), lane_name(video_lane_detail(window.settings)));
  }
  put(out, "angle figé      : {}\n", window.settings.angle_locked ? "oui" : "non");
  put(out, "interface       : {:.1f} ms entre deux affichages\n", window.update_interval_ms);
  put(out, "transfert carte : {:.2f} ms par image\n", window.render_ms);
  put(out, "ffmpeg en cours : {} processus, {:.0f} Mo\n", machine.ffmpeg.count,
      machine.ffmpeg.memory_mib);
  put(out, "mémoire appli  : {:.0f} Mo\n", machine.program.memory_mib);
  put(out, "charge ffmpeg  : {}\n", ffmpeg_load_line(monitor));
  put(out, "moteur vidéo   : {}\n", engine_use_line(monitor));
  // The diagnosis gets the same figures as the lines above, so its verdict can be checked against
  // them. The fields are filled by position: their order must follow the struct's.
  const PlaybackStats stats{window.buffered_frames,
                            ring,
                            label,
                            player ? decoded_tracks(*player) : 0,
                            film_rate,
                            static_cast<double>(window.shown_fps)};
  put(out, "CE QUI BRIDE   : {}\n", video_monitor_diagnosis(stats, monitor));
  // The caller supplies the current time, so the age depends on its instant and not on when the
  // text is built.
  const double open_for_s = std::chrono::duration<double>(inputs.now - window.created_at).count();
  put(out, "vidéo ouverte depuis : {:.0f} s, décodeur ouvert {} fois\n", open_for_s, window.opens);
  put(out, "vues ouvertes  : {} ({})\n", window.views.size(),
      fmt::join(view_list_texts(window.views), " · "));
  put(out, "cadres comparés : {}\n", window.places.size());
  // Present only after a decoder error, and then the last line.
  if (status.error) put(out, "erreur         : {}\n", *status.error);
  return out;
}

}  // namespace vexo
