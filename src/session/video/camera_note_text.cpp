/*
 * Writes a camera note's sentence from its stored fields, so calling it again after a language
 * switch gives the same facts in the new language.
 */
#include "session/video/camera_note_text.h"

#include <fmt/format.h>

#include "i18n/i18n.h"
#include "session/video/disjoint_outcome.h"
#include "session/video/vbox_clock_offset.h"

namespace vexo {

std::string camera_note_text(const CameraNote& note) {
  const char* alignment =
      note.gps_clock
          ? translate("alignement automatique sur l'heure GPS", "automatic alignment on GPS time")
          : translate("pas d'heure GPS absolue : décalage manuel à régler",
                      "no absolute GPS clock: manual offset to set");
  const char* video = "";
  if (note.video == CameraNote::Video::Spherical) {
    video = translate(" · vidéo 360 détectée", " · 360 video detected");
  } else if (note.video == CameraNote::Video::Flat) {
    video = translate(" · vidéo détectée", " · video detected");
  }
  // The format string is chosen at run time, hence fmt::runtime; both translations must take the
  // same four arguments in this order.
  std::string text = fmt::format(fmt::runtime(translate("« {} » : {} canaux importés — {}{}.",
                                                        "“{}”: {} channels imported — {}{}.")),
                                 note.name, note.channels, alignment, video);
  // The offset and shift suffixes bring their own leading space; the cleared note also stands
  // alone elsewhere, so its space is added here.
  if (note.remembered_offset_h) text += remembered_offset_note(*note.remembered_offset_h);
  if (note.clock_shift_h) text += clock_shifted_suffix(*note.clock_shift_h);
  if (note.remembered_offset_cleared) text += " " + remembered_offset_cleared_note();
  return text;
}

}  // namespace vexo
