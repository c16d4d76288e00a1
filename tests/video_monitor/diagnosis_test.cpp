// What the playback-engine panel answers about the limit of fluidity, row by row, and the
// ffmpeg load as it writes it. French only, numbers with a decimal comma.
#include "video_monitor/diagnosis.h"

#include <gtest/gtest.h>

#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// The load is a percentage of one core, so 8 threads can reach 800. An empty load means that it is
// not known, and 0 threads means that their count is not known.
VideoMonitorState with_load(std::optional<double> load, std::size_t cpus) {
  VideoMonitorState s;
  s.ffmpeg_load = load;
  s.logical_cpus = cpus;
  return s;
}

TEST(FfmpegLoadText, RoundsAndNamesTheThreads) {
  struct Case {
    std::optional<double> load;
    std::size_t cpus;
    const char* text;
  };
  // The load is rounded to a whole number, 149.6 to 150 and 0.4 to 0. A thread count of 0 drops
  // the end of the phrase instead of printing a zero.
  const Case cases[] = {
      {149.6, 8, "150 % d'un cœur sur 8 fils"},
      {0.4, 16, "0 % d'un cœur sur 16 fils"},
      {1234.5, 0, "1235 % d'un cœur"},  // no grouping of thousands
      {std::nullopt, 8, "charge inconnue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ffmpeg_load_text(with_load(c.load, c.cpus)), c.text);
  }
}

TEST(VideoMonitorDiagnosis, FirstMatchingRowWins) {
  struct Case {
    const char* name;
    PlaybackStats stats;
    VideoMonitorState snapshot;
    std::string text;
  };
  // Shared by the one-track and two-track rows, which differ only in the sentence added at the
  // end.
  const std::string row7 =
      "le décodeur de la carte : les `ffmpeg` ne prennent que 120 % d'un cœur sur 8 fils, et les "
      "images manquent quand même.";
  const std::string two_tracks =
      " Deux pistes se partagent un seul décodeur matériel : aucun fil de plus ne le dédouble.";
  // The order of the rows matters: 27 of 30 fps is 0.9 of the film's rate and wins at row 2 even
  // with an empty reserve, while 26.9 falls through. A reserve of 4.8 of 8 is exactly 0.6 and
  // still counts as full. At 8 threads, 600 % is 0.75 of the processor and blames it, while 120 %
  // is 0.15 and blames the card. With 0 threads no share can be worked out, so even 5000 % ends at
  // row 7. Without a player, 0 of 0 must match neither the full nor the empty reserve.
  const Case cases[] = {
      {"1: no image yet",
       {1, 8, std::nullopt, 1, 30, 30},
       {},
       "le décodeur n'a pas encore rendu d'image"},
      {"2: 27 of 30 fps",
       {0, 8, "processeur", 1, 30, 27},
       {},
       "rien ne bride : l'écran reçoit la cadence du film"},
      {"3: 26.9 fps, reserve 5 of 8",
       {5, 8, "processeur", 1, 30, 26.9},
       {},
       "l'affichage : la réserve d'images est pleine et l'écran n'en montre pas autant. Décoder "
       "plus vite n'y changerait rien."},
      {"3: exactly 0.6 of the reserve",
       {4.8f, 8, "processeur", 1, 30, 10},
       {},
       "l'affichage : la réserve d'images est pleine et l'écran n'en montre pas autant. Décoder "
       "plus vite n'y changerait rien."},
      {"4: ffmpeg on the processor",
       {2, 8, "processeur", 1, 30, 10},
       with_load(310, 8),
       "le décodage, faute d'accélération : aucune carte n'a pris le relais et le processeur "
       "porte tout (310 % d'un cœur sur 8 fils)"},
      {"5: the processor is short",
       {1, 8, "D3D11VA", 1, 30, 10},
       with_load(600, 8),
       "le processeur : les `ffmpeg` prennent 600 % d'un cœur sur 8 fils, l'accélération ne leur "
       "retire qu'une partie du travail"},
      {"6: GStreamer on the processor, no ffmpeg",
       {1, 8, "GStreamer · processeur", 1, 30, 10},
       with_load(std::nullopt, 8),
       "le décodage — la charge des `ffmpeg` n'est pas encore relevée"},
      {"7: the card is short, one track", {1, 8, "VAAPI", 1, 30, 10}, with_load(120, 8), row7},
      {"7: two tracks share the decoder",
       {1, 8, "VAAPI", 2, 30, 10},
       with_load(120, 8),
       row7 + two_tracks},
      {"7: unknown core count",
       {1, 8, "VAAPI", 1, 30, 10},
       with_load(5000, 0),
       "le décodeur de la carte : les `ffmpeg` ne prennent que 5000 % d'un cœur, et les images "
       "manquent quand même."},
      {"8: reserve 3 of 8",
       {3, 8, "VAAPI", 1, 30, 10},
       with_load(120, 8),
       "ni l'un ni l'autre franchement : la réserve tient à 3,0 sur 8, les deux bouts de la "
       "chaîne sont au plus juste"},
      {"8: no player",
       {0, 0, "VAAPI", 1, 0, 0},
       {},
       "ni l'un ni l'autre franchement : la réserve tient à 0,0 sur 0, les deux bouts de la "
       "chaîne sont au plus juste"},
  };
  // Row 8 prints its reserve with a decimal comma, 3,0, only while French is current.
  ScopedLang fr(Lang::Fr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(video_monitor_diagnosis(c.stats, c.snapshot), c.text);
  }
}

TEST(VideoMonitorDiagnosis, StaysFrenchInEnglish) {
  ScopedLang en(Lang::En);
  // 2.5 of 8 is about 0.31, neither full nor nearly empty, so row 8 answers. The sentence stays
  // French, but the decimal mark follows the language and becomes a point.
  EXPECT_EQ(video_monitor_diagnosis({2.5f, 8, "VAAPI", 1, 30, 10}, {}),
            "ni l'un ni l'autre franchement : la réserve tient à 2.5 sur 8, les deux bouts de la "
            "chaîne sont au plus juste");
}

}  // namespace
}  // namespace vexo
