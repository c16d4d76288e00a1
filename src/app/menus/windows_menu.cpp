#include <imgui.h>

#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "i18n/i18n.h"
#include "session/menus/window_builders.h"

namespace vexo {

namespace {

struct KindRow {
  const char* icon;
  const char* fr;
  const char* en;
  const char* hover_fr;  // null: no hover text
  const char* hover_en;
  void (*open)(const LoadedSession&, ViewState&);
};

const KindRow kPlotRows[] = {
    {"chart-line", "Graphe temporel…", "Time graph…",
     "Fenêtre vide : les canaux s'y posent par glisser-déposer",
     "Empty window: drop channels onto it", open_time_window},
    {"chart-scatter", "Graphe X/Y…", "X/Y graph…", nullptr, nullptr, open_xy_window},
    {"axis-3d", "Graphe XYZ (3D)…", "XYZ graph (3D)…",
     "Nuage 3D : X/Y/Z = 3 canaux — pivoter à la souris (WinTAX XYZ)",
     "3D cloud: X/Y/Z = 3 channels — rotate with the mouse (WinTAX XYZ)", open_xyz_window},
    {"table", "Table numérique…", "Numeric table…", nullptr, nullptr, open_table_window},
    {"chart-column", "Histogramme…", "Histogram…", nullptr, nullptr, open_histogram_window},
    {"audio-waveform", "Analyse PSD…", "PSD analysis…",
     "Densité spectrale de puissance (Welch) sur toute la série",
     "Power spectral density (Welch) over the whole series", open_psd_window},
    {"waves", "Rainfall (spectrogramme)…", "Rainfall (spectrogram)…",
     "Spectrogramme temps-fréquence (STFT), curseur lié",
     "Time-frequency spectrogram (STFT), linked cursor", open_rainfall_window},
};

struct ReportRow {
  const char* icon;
  const char* fr;
  const char* en;
  PlotKind kind;
  const char* title_fr;
  const char* title_en;
  const char* hover_fr;
  const char* hover_en;
};

const ReportRow kReportRows[] = {
    {"list-ordered", "Rapport de laps…", "Lap report…", PlotKind::LapReport, "Rapport de laps",
     "Lap report", "Durée et min/max/moy par lap et par canal (WinTAX Lap Report)",
     "Time and min/max/avg per lap and channel (WinTAX Lap Report)"},
    {"corner-down-right", "Rapport par virage…", "Corner report…", PlotKind::CornerReport,
     "Rapport par virage", "Corner report",
     "Virages détectés sur la trace GPS : vitesses entrée/apex/sortie, point de freinage, g "
     "latéral, et l'écart au tour de référence",
     "Corners detected from the GPS track: entry/apex/exit speeds, braking point, lateral g, and "
     "the delta to the reference lap"},
    {"timer", "Rapport d'écart…", "Delta report…", PlotKind::DeltaReport, "Rapport d'écart",
     "Delta report",
     "Où le temps se gagne et se perd : écart par secteur, par virage ou tous les N mètres, et "
     "écart cumulé",
     "Where time is won and lost: delta per sector, per corner or every N metres, plus the "
     "cumulative delta"},
    {"clipboard-list", "Bilan de session…", "Session summary…", PlotKind::SessionStats,
     "Bilan de session", "Session summary",
     "Meilleur tour, meilleur théorique, régularité, dégradation des chronos, meilleurs secteurs "
     "et vitesses",
     "Best lap, theoretical best, consistency, lap time drift, best sectors and speeds"},
    {"trending-up", "Tendance par laps…", "Lap trend…", PlotKind::Trend, "Tendance", "Trend",
     "Une statistique par lap, tracée lap par lap (WinTAX Trend)",
     "One statistic per lap, plotted lap by lap (WinTAX Trend)"},
};

const ReportRow kInstrumentRows[] = {
    {"chart-bar", "Bargraph…", "Bargraph…", PlotKind::Bars, "Bargraph", "Bargraph",
     "Une barre par canal, valeur au curseur", "One bar per channel, value at cursor"},
    {"circle-gauge", "Jauges…", "Gauges…", PlotKind::Gauge, "Jauges", "Gauges",
     "Cadrans à aiguille, valeur au curseur", "Needle dials, value at cursor"},
    {"hash", "Affichage de valeurs…", "Display value…", PlotKind::Value, "Valeurs", "Values",
     "Gros chiffres au curseur (Δ datum, référence)", "Big digits at cursor (datum Δ, reference)"},
};

MenuRowHover hover_of(const char* fr, const char* en) {
  return fr ? MenuRowHover{translate(fr, en)} : MenuRowHover{};
}

bool report_row(const LoadedSession& loaded, ViewState& view, const ReportRow& row,
                bool session_loaded) {
  if (!menu_row(row.icon, translate(row.fr, row.en), session_loaded,
                hover_of(row.hover_fr, row.hover_en))) {
    return false;
  }
  open_plot_window_of_kind(loaded, view, row.kind, translate(row.title_fr, row.title_en));
  close_menu();
  return true;
}

}  // namespace

WindowsMenuView windows_menu_view(const MinimapState& minimap, const AttachedMedia& media,
                                  bool session_loaded) {
  return WindowsMenuView{.session_loaded = session_loaded,
                         .minimap_open = minimap.open,
                         .video_attached = media.video.has_value()};
}

std::optional<MenuCommand> windows_menu(const WindowKinds& kinds, const LoadedSession& loaded,
                                        const WindowsMenuView& shown, ViewState& view) {
  std::optional<MenuCommand> command;
  for (const WindowKind& kind : kinds.all()) {
    if (!kind.menu) continue;
    if (auto asked = kind.menu(loaded, shown, view)) command = asked;
  }
  return command;
}

std::optional<MenuCommand> plot_windows_menu(const LoadedSession& loaded,
                                             const WindowsMenuView& shown, ViewState& view) {
  const bool session_loaded = shown.session_loaded;
  for (const KindRow& row : kPlotRows) {
    if (menu_row(row.icon, translate(row.fr, row.en), session_loaded,
                 hover_of(row.hover_fr, row.hover_en))) {
      row.open(loaded, view);
      close_menu();
    }
  }
  if (submenu_row("gauge", "Instruments")) {
    instruments_menu(loaded, view, session_loaded);
    ImGui::EndMenu();
  }
  if (menu_row("crosshair", translate("Diagramme G-G…", "G-G diagram…"), session_loaded,
               {translate("Accélération latérale × longitudinale, grille circulaire (WinTAX G-G)",
                          "Lateral × longitudinal acceleration, circular grid (WinTAX G-G)")})) {
    open_gg_window(loaded, view);
    close_menu();
  }
  ImGui::Separator();
  for (const ReportRow& row : kReportRows) report_row(loaded, view, row, session_loaded);
  ImGui::Separator();
  return std::nullopt;
}

std::optional<MenuCommand> map_windows_menu(const LoadedSession& loaded,
                                            const WindowsMenuView& shown, ViewState& view) {
  if (menu_row("map", translate("Carte GPS", "GPS map"), shown.session_loaded)) {
    open_gps_map(loaded, view);
    close_menu();
  }
  if (menu_check_row(
          "route", translate("Miniature circuit", "Circuit thumbnail"), shown.minimap_open, true,
          {translate("Petite fenêtre flottante : la trace GPS du run entier et la voiture à "
                     "l'instant du curseur. Son fond peut être transparent — un clic sur la "
                     "miniature fait revenir son cadre.",
                     "Small floating window: the GPS track of the whole run and the car at the "
                     "cursor. Its background can be transparent — a click on the thumbnail "
                     "brings its frame back.")})) {
    return MenuCommand::ToggleMinimap;
  }
  return std::nullopt;
}

std::optional<MenuCommand> view3d_menu(const LoadedSession&, const WindowsMenuView&, ViewState&) {
  // The 3D view and the 3D environment are not here yet: their rows stay dimmed.
  menu_row("rotate-3d", translate("Vue 3D…", "3D view…"), false);
  menu_row("sparkles", "3D Render…", false);
  return std::nullopt;
}

std::optional<MenuCommand> video_view_menu(const LoadedSession&, const WindowsMenuView& shown,
                                           ViewState&) {
  if (menu_row("video", translate("Vue vidéo", "Video view"), shown.video_attached,
               {translate("Ouvre une vue sur la vidéo importée, dans sa propre tuile. Sur une "
                          "GoPro 360, chaque vue regarde où l'on veut, et toutes partagent le même "
                          "décodage. Fichier → Importer vidéo… pour en charger une.",
                          "Opens a view on the imported video, in its own tile. On a GoPro 360 "
                          "each view looks wherever you want, and they all share one decoder. File "
                          "→ Import video… to load one.")})) {
    close_menu();
    return MenuCommand::AddVideoView;
  }
  return std::nullopt;
}

void instruments_menu(const LoadedSession& loaded, ViewState& view, bool session_loaded) {
  for (const ReportRow& row : kInstrumentRows) report_row(loaded, view, row, session_loaded);
}

}  // namespace vexo
