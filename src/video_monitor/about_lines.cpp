/*
 * Turns an architecture report into the labelled lines and the warning flag. The application's
 * line starts as the plain architecture and is rewritten on an emulated host. The ffmpeg line
 * tries missing, unknown, emulated and native in that order, and the flag is worked out separately
 * from the same report.
 */
#include "video_monitor/about_lines.h"

#include <fmt/format.h>

#include "i18n/i18n.h"

namespace vexo {

AboutDiagnostics about_diagnostics_for(const ArchitectureReport& r) {
  AboutDiagnostics d;
  AboutLine app{"Application :", "Application:", r.app_arch, false};
  if (r.emulated_host) {
    // The language picks the format at run time, hence `fmt::runtime`; both texts must keep two
    // placeholders in this order.
    app.value = fmt::format(
        fmt::runtime(translate("{} — émulée sur une machine {}", "{} — emulated on a {} machine")),
        r.app_arch, *r.emulated_host);
    app.flagged = true;
  }
  AboutLine ffmpeg{"ffmpeg :", "ffmpeg:", {}, false};
  if (!r.ffmpeg_path) {
    ffmpeg.value = translate("introuvable — pas de vidéo", "not found — no video");
    ffmpeg.flagged = true;
  } else if (!r.ffmpeg_arch) {
    // Left unflagged. This case must come before the branches below, which dereference
    // `ffmpeg_arch`.
    ffmpeg.value = translate("architecture inconnue", "unknown architecture");
  } else if (*r.ffmpeg_arch != r.app_arch || r.emulated_host) {
    ffmpeg.value =
        fmt::format(fmt::runtime(translate("{} — émulé", "{} — emulated")), *r.ffmpeg_arch);
    ffmpeg.flagged = true;
  } else {
    ffmpeg.value =
        fmt::format(fmt::runtime(translate("{} — natif", "{} — native")), *r.ffmpeg_arch);
  }
  d.lines = {std::move(app), std::move(ffmpeg)};
  // A missing ffmpeg is said by its own line: the paragraph is about translation only.
  d.translation_warning =
      r.emulated_host.has_value() || (r.ffmpeg_arch && *r.ffmpeg_arch != r.app_arch);
  return d;
}

const char* translated_binary_warning() {
  return translate(
      "Un binaire d'une autre architecture tourne en traduction : plusieurs fois plus lentement, "
      "et surtout par à-coups. Réinstallez avec l'installateur de cette machine.",
      "A binary of another architecture runs translated: several times slower, and above all "
      "uneven. Reinstall with this machine's installer.");
}

}  // namespace vexo
