/*
 * Describes the program's commands as one constant table and answers questions about it. A row
 * joins a key, a text id, an icon, texts in two languages and small predicates that read a
 * CommandState to tell whether the row is enabled or ticked. The rows stand in the order of
 * CommandId, which a compile-time check enforces, so a key is turned into its row by plain
 * indexing. The palette has a separate list of keys with its own order. Nothing here carries a
 * command out: callers get rows, keys and yes-or-no answers, and the state they pass in is only
 * read.
 */
#include "session/commands/command_table.h"

#include <array>
#include <cstddef>

namespace vexo {

namespace {

using S = CommandState;

// Ignores its argument but keeps the same signature as the other predicates, so a row that needs
// no condition still has a function to call. That matters because command_enabled calls the row's
// predicate without testing it for null first.
bool always(const S&) {
  return true;
}
// Rows of windows that are not in the program yet: drawn, dimmed.
bool not_yet(const S&) {
  // View3d, Render3d and ElevationRunning share this predicate. The last one is a plain notice
  // shown in place of a submenu, so it has to stay dimmed; changing the result here would light
  // all three rows at once.
  return false;
}
// Tests only that a session is loaded, not what it contains. A command behind this predicate must
// therefore cope with a session that lacks the channels it works on: GpsMap and GpsAlignment, for
// example, are enabled even when the session has no position data. A row that depends on something
// more specific needs a predicate of its own, as with_pos_x and comparing show.
bool with_session(const S& s) {
  return s.session_loaded;
}
// The delta-time channels compare against the reference lap, so they need compare mode.
bool comparing(const S& s) {
  // Both flags are needed: compare mode left on without a session gives false, and so does a
  // session outside compare mode. DeltaTimeTrace and DeltaTimeByGps use it, so leaving compare
  // mode dims the two of them together.
  return s.session_loaded && s.compare_mode;
}
// pos_x alone enables it: the window then says that pos_y is missing.
bool with_pos_x(const S& s) {
  // The session flag is not looked at here, so whoever fills the state must leave has_pos_x false
  // when no session is loaded; otherwise the Georeference row would be enabled with nothing to
  // place on the map.
  return s.has_pos_x;
}
// The estimator window shows the sound of the session's video.
bool with_video(const S& s) {
  // EngineSpeedEstimator and VideoView both depend on this flag alone, without a test of
  // session_loaded. SoundEngineSpeed deliberately does not use it: that row is a switch that can
  // be set before a video arrives, while these two open a view on the video itself.
  return s.video_attached;
}
// With a session loaded and no split running this gives true; once split_active is set it gives
// false until the split ends. LapSplit stays enabled meanwhile, since it asks for a session only.
bool split_available(const S& s) {
  return s.session_loaded && !s.split_active;
}
// In tiles mode the windows are already in a grid.
bool tiling_available(const S& s) {
  // Only the TileWindows row uses this. The same floating flag also drives the ticks of
  // FloatingWindows and TiledWindows, which test it in opposite senses, so one of the two is
  // ticked for a given state and TileWindows can be enabled only while FloatingWindows is the
  // ticked one.
  return s.session_loaded && s.floating;
}
// The built-in user guide is not written yet.
bool user_guide_available(const S&) {
  // The UserGuide row is the only user of this predicate, so its result can change without
  // touching the rows that share not_yet.
  return false;
}

// A row's position is its key's numeric value, so a new row goes where its key stands in
// CommandId, whatever menu section it belongs to. Every row sets enabled; checked may be left out,
// and the row then reads as not ticked. Ids must be unique, because command_by_id stops at the
// first match. The theme and elevation rows have an empty label since their names come from
// elsewhere, so such a row needs a palette_label before it can join the palette list. Designated
// initializers must follow the order in which Command declares its fields.
constexpr Command kTable[] = {
    // [SECTION] File
    {.key = CommandId::OpenFile,
     .id = "vexo.file.open",
     .icon = "folder-open",
     .label = {"Ouvrir fichier…", "Open file…"},
     .palette_label = {"Ouvrir un fichier…", "Open a file…"},
     .enabled = always},
    {.key = CommandId::BrowseFolder,
     .id = "vexo.file.browse_folder",
     .icon = "folder",
     .label = {"Parcourir un dossier…", "Browse a folder…"},
     .hover = {"Liste les fichiers d'un dossier avec leurs métadonnées (pilote, run, piste, "
               "voiture, date)",
               "Lists a folder's files with their metadata (driver, run, track, car, date)"},
     .enabled = always},
    // A camera recording can always be imported: it becomes the session when none is open.
    {.key = CommandId::ImportVideo,
     .id = "vexo.file.import_video",
     .icon = "film",
     .label = {"Importer vidéo (GoPro / VBOX)…", "Import video (GoPro / VBOX)…"},
     .hover = {"Ouvre une acquisition GoPro (.360, .mp4) ou Racelogic VBOX (.vbo) : sa "
               "télémétrie rejoint les données Vexo3D, alignée sur l'heure GPS",
               "Opens a GoPro (.360, .mp4) or Racelogic VBOX (.vbo) recording: its telemetry "
               "joins the Vexo3D data, aligned on GPS time"},
     .enabled = always},
    {.key = CommandId::DownloadF1,
     .id = "vexo.file.download_f1",
     .icon = "download",
     .label = {"Télécharger des données F1 (OpenF1)…", "Download F1 data (OpenF1)…"},
     .palette_label = {"Télécharger des données F1…", "Download F1 data…"},
     .hover = {"Télécharge la télémétrie d'un Grand Prix (OpenF1) : chaque voiture s'ajoute à "
               "la boîte de comparaison",
               "Downloads a Grand Prix's telemetry (OpenF1): each car is added to the "
               "comparison box"},
     .enabled = always},
    // Merging lays other recordings onto the session's timeline: without a session there is
    // no timeline, and the window would open on an empty base.
    {.key = CommandId::MergeFiles,
     .id = "vexo.file.merge",
     .icon = "merge",
     .label = {"Fusionner des fichiers…", "Merge files…"},
     .hover = {"Réunir plusieurs sources (cadences et bases de temps différentes) sur une "
               "timeline commune, puis enregistrer en V3D",
               "Combine several sources (different rates and time bases) onto a common "
               "timeline, then save as V3D"},
     .enabled = with_session},
    {.key = CommandId::SaveV3d,
     .id = "vexo.file.save_v3d",
     .icon = "save",
     .label = {"Sauver fichier V3D…", "Save V3D file…"},
     .hover = {"Sauvegarde compacte Vexo3D : canaux, linéarisations, filtres, tours et alias — "
               "rechargeable telle quelle",
               "Compact Vexo3D save: channels, linearizations, filters, laps and aliases — "
               "reloadable as-is"},
     .enabled = with_session},
    {.key = CommandId::CloseSession,
     .id = "vexo.file.close_session",
     .icon = "x",
     .label = {"Fermer la séance…", "Close the session…"},
     .hover = {"Referme le fichier, les tours, la comparaison et la vidéo, et repart d'une "
               "séance vide. Les préférences sont conservées.",
               "Closes the file, its laps, the comparison and the video, and starts from an "
               "empty session. Preferences are kept."},
     .enabled = with_session},
    {.key = CommandId::Quit,
     .id = "vexo.file.quit",
     .icon = "log-out",
     .label = {"Quitter", "Quit"},
     .enabled = always},
    // [SECTION] Session
    {.key = CommandId::LapSplit,
     .id = "vexo.session.lap_split",
     .icon = "flag",
     .label = {"Laps (découpe)…", "Laps (split)…"},
     .hover = {"Découper le fichier : au curseur, sur trigger d'un canal, ou porte GPS",
               "Split the file: at cursor, on a channel trigger, or GPS gate"},
     .enabled = with_session},
    // Dimmed while a split runs, so the menu cannot empty the cuts marked so far.
    {.key = CommandId::SplitMode,
     .id = "vexo.session.split_mode",
     .icon = "scissors",
     .label = {"Mode découpe (curseur)", "Split mode (cursor)"},
     .hover = {"Positionner le curseur, L = marquer une coupe, Entrée = valider, Échap = quitter",
               "Position the cursor, L = mark a cut, Enter = confirm, Esc = quit"},
     .enabled = split_available},
    {.key = CommandId::CompareMode,
     .id = "vexo.session.compare_mode",
     .icon = "git-compare-arrows",
     .label = {"Mode Comparaison", "Comparison mode"},
     .hover = {"Comparer des tours et des fichiers, chacun dans sa couleur (aussi via le "
               "sélecteur de mode de la barre)",
               "Compare laps and files, each in its own colour (also via the mode selector in "
               "the bar)"},
     .enabled = with_session},
    {.key = CommandId::Circuits,
     .id = "vexo.session.circuits",
     .icon = "route",
     .label = {"Circuits…", "Circuits…"},
     .hover = {"Répertoire des circuits : zone géographique, ligne d'arrivée, splits, recalage "
               "— reconnus automatiquement au chargement GPS",
               "Circuit repository: geographic zone, finish line, splits, georeference — "
               "auto-recognised on GPS load"},
     .enabled = always},
    {.key = CommandId::VehicleProfile,
     .id = "vexo.session.vehicle_profile",
     .icon = "car",
     .label = {"Profil véhicule…", "Vehicle profile…"},
     .hover = {"Masse, empattement, voie, centre de gravité → canaux d'utilisation de "
               "l'adhérence, de charge aux roues et d'équilibre",
               "Mass, wheelbase, track, CG height → grip usage, wheel load and balance "
               "channels"},
     .enabled = with_session},
    // [SECTION] Channels
    {.key = CommandId::DistanceChannel,
     .id = "vexo.channels.distance",
     .icon = "ruler",
     .label = {"Canal distance (m)", "Distance channel (m)"},
     .hover = {"Ajoute un canal « distance » (intégration vitesse, sinon cumul GPS) pour "
               "superposer deux tours alignés sur la distance (axe X d'une fenêtre X/Y)",
               "Adds a “distance” channel (speed integration, else GPS sum) to overlay two "
               "laps aligned by distance (an X/Y window's X axis)"},
     .enabled = with_session},
    {.key = CommandId::GpsAccelerations,
     .id = "vexo.channels.gps_accelerations",
     .icon = "gauge",
     .label = {"Accélérations GPS (repère véhicule)", "GPS accelerations (vehicle frame)"},
     .hover = {"Recalcule « gps_a_long » et « gps_a_lat » (g) depuis la trace GPS, dans l'axe "
               "de la voiture, pente comprise (« gps_slope », %). Créés d'office au "
               "chargement ; à refaire après un recalage GPS.",
               "Recomputes “gps_a_long” and “gps_a_lat” (g) from the GPS track, in the car's "
               "axes, slope included (“gps_slope”, %). Created automatically on load; redo "
               "after a GPS alignment."},
     .enabled = with_session},
    // The estimate from sound can always be turned on: without a video it waits for one.
    {.key = CommandId::SoundEngineSpeed,
     .id = "vexo.channels.sound_engine_speed",
     .icon = "gauge",
     .label = {"Estimer le régime par le son", "Estimate engine speed from sound"},
     .palette_label = {"Estimation du régime (son)", "Engine speed from sound"},
     .hover = {"Canal « RPM_VIDEO » (tr/min), calculé d'office dès qu'une vidéo avec bande son "
               "est dans la séance : pour chaque fréquence de la plage étudiée, un peigne "
               "harmonique mesure si le son porte ses multiples ; la suite de fréquences la "
               "plus plausible sur toute la piste (sans saut au-delà du saut max.) donne le "
               "régime, × 120 / nombre de cylindres (moteur 4 temps).",
               "Channel RPM_VIDEO (rpm), computed automatically as soon as a video with a "
               "sound track is in the session: for each frequency of the studied range, a "
               "harmonic comb measures whether the sound carries its multiples; the most "
               "plausible sequence of frequencies over the whole track (no jump beyond the "
               "max. jump) gives the engine speed, × 120 / number of cylinders (four-stroke "
               "engine)."},
     .enabled = always,
     .checked = [](const S& s) { return s.estimate_from_sound; },
     .keeps_menu_open = true},
    {.key = CommandId::EngineSpeedEstimator,
     .id = "vexo.channels.engine_speed_estimator",
     .icon = "audio-waveform",
     .label = {"Estimateur de régime…", "Engine speed estimator…"},
     .hover = {"Fenêtre flottante : le spectre du son à l'instant du curseur, ou un rainfall "
               "des dernières secondes, et les réglages de l'estimation (plage étudiée, saut "
               "max., taille de FFT). Changer un réglage relance le calcul du régime.",
               "Floating window: the sound spectrum at the cursor, or a rainfall of the last "
               "seconds, and the estimate's settings (studied range, max. jump, FFT size). "
               "Changing a setting reruns the engine speed estimate."},
     .disabled_hover = {"Demande une vidéo dans la séance (Fichier → Importer vidéo…)",
                        "Needs a video in the session (File → Import video…)"},
     .enabled = with_video},
    {.key = CommandId::DeltaTimeTrace,
     .id = "vexo.channels.delta_time",
     .icon = "timer",
     .label = {"Piste de delta-temps", "Delta-time trace"},
     .hover = {"Ajoute un canal « delta_t » : temps perdu/gagné vs le tour de référence (barre "
               "de tours), en fonction de la distance — voir où le temps part. Demande le "
               "mode Comparaison.",
               "Adds a “delta_t” channel: time lost/gained vs the reference lap (lap bar), "
               "along distance — see where time goes"},
     .enabled = comparing},
    {.key = CommandId::DeltaTimeByGps,
     .id = "vexo.channels.delta_gps",
     .icon = "map-pin",
     .label = {"Écart de temps (par point GPS)", "Delta-time (by GPS point)"},
     .hover = {"Ajoute un canal « delta_gps » : écart vs le tour de référence apparié par le "
               "point GPS le plus proche (et non par la distance calculée)",
               "Adds a “delta_gps” channel: delta vs the reference lap matched by nearest GPS "
               "point (not by computed distance)"},
     .enabled = comparing},
    {.key = CommandId::Fusion,
     .id = "vexo.channels.fusion",
     .icon = "sigma",
     .label = {"Fusion (Kalman)…", "Fusion (Kalman)…"},
     .enabled = with_session},
    {.key = CommandId::GpsAlignment,
     .id = "vexo.channels.gps_alignment",
     .icon = "satellite-dish",
     .label = {"Recalage GPS (DGNSS)…", "GPS alignment (DGNSS)…"},
     .hover = {"Recale la trace GPS sur une station de base des réseaux gratuits (EUREF, NOAA "
               "CORS…) : canaux gps_rtk_*",
               "Aligns the GPS track on a base station from free networks (EUREF, NOAA CORS…): "
               "gps_rtk_* channels"},
     .enabled = with_session},
    {.key = CommandId::Georeference,
     .id = "vexo.channels.georeference",
     .icon = "pin",
     .label = {"Recaler position sur carte…", "Georeference position on map…"},
     .hover = {"Poser un tracé pos_x/pos_y (F1) sur la carte OSM : offset, rotation, échelle",
               "Place a pos_x/pos_y (F1) trace on the OSM map: offset, rotation, scale"},
     .enabled = with_pos_x},
    // Stands for the elevation submenu while a download runs, so no second one starts.
    {.key = CommandId::ElevationRunning,
     .id = "vexo.channels.elevation_running",
     .icon = "mountain",
     .label = {"Altitude…  (en cours)", "Elevation…  (running)"},
     .enabled = not_yet},
    // The three sources show their own names (map_model/elevation_source.h).
    {.key = CommandId::ElevationOpenMeteo,
     .id = "vexo.channels.elevation.open_meteo",
     .icon = "mountain",
     .label = {},
     .enabled = always},
    {.key = CommandId::ElevationSrtm30m,
     .id = "vexo.channels.elevation.srtm30m",
     .icon = "mountain",
     .label = {},
     .enabled = always},
    {.key = CommandId::ElevationEuDem25m,
     .id = "vexo.channels.elevation.eudem25m",
     .icon = "mountain",
     .label = {},
     .enabled = always},
    {.key = CommandId::VirtualChannels,
     .id = "vexo.channels.virtual",
     .icon = "square-function",
     .label = {"Canaux virtuels…", "Virtual channels…"},
     .hover = {"Canaux calculés par une formule (sauvés dans la disposition)",
               "Channels computed from a formula (saved in the layout)"},
     .enabled = with_session},
    {.key = CommandId::FunctionReference,
     .id = "vexo.channels.function_reference",
     .icon = "circle-help",
     .label = {"Référence des fonctions…", "Function reference…"},
     .enabled = with_session},
    {.key = CommandId::Aliases,
     .id = "vexo.channels.aliases",
     .icon = "link",
     .label = {"Alias de canaux…", "Channel aliases…"},
     .enabled = with_session},
    {.key = CommandId::Glossary,
     .id = "vexo.channels.glossary",
     .icon = "book-a",
     .label = {"Glossaire des canaux…", "Channel glossary…"},
     .enabled = always},
    // [SECTION] Windows
    {.key = CommandId::TimeGraph,
     .id = "vexo.windows.time",
     .icon = "chart-line",
     .label = {"Graphe temporel…", "Time graph…"},
     .hover = {"Fenêtre vide : les canaux s'y posent par glisser-déposer",
               "Empty window: drop channels onto it"},
     .enabled = with_session},
    {.key = CommandId::XyGraph,
     .id = "vexo.windows.xy",
     .icon = "chart-scatter",
     .label = {"Graphe X/Y…", "X/Y graph…"},
     .enabled = with_session},
    {.key = CommandId::XyzGraph,
     .id = "vexo.windows.xyz",
     .icon = "axis-3d",
     .label = {"Graphe XYZ (3D)…", "XYZ graph (3D)…"},
     .hover = {"Nuage 3D : X/Y/Z = 3 canaux — pivoter à la souris (WinTAX XYZ)",
               "3D cloud: X/Y/Z = 3 channels — rotate with the mouse (WinTAX XYZ)"},
     .enabled = with_session},
    {.key = CommandId::NumericTable,
     .id = "vexo.windows.table",
     .icon = "table",
     .label = {"Table numérique…", "Numeric table…"},
     .enabled = with_session},
    {.key = CommandId::Histogram,
     .id = "vexo.windows.histogram",
     .icon = "chart-column",
     .label = {"Histogramme…", "Histogram…"},
     .enabled = with_session},
    {.key = CommandId::PsdAnalysis,
     .id = "vexo.windows.psd",
     .icon = "audio-waveform",
     .label = {"Analyse PSD…", "PSD analysis…"},
     .hover = {"Densité spectrale de puissance (Welch) sur toute la série",
               "Power spectral density (Welch) over the whole series"},
     .enabled = with_session},
    {.key = CommandId::Rainfall,
     .id = "vexo.windows.rainfall",
     .icon = "waves",
     .label = {"Rainfall (spectrogramme)…", "Rainfall (spectrogram)…"},
     .hover = {"Spectrogramme temps-fréquence (STFT), curseur lié",
               "Time-frequency spectrogram (STFT), linked cursor"},
     .enabled = with_session},
    {.key = CommandId::Bargraph,
     .id = "vexo.windows.bargraph",
     .icon = "chart-bar",
     .label = {"Bargraph…", "Bargraph…"},
     .hover = {"Une barre par canal, valeur au curseur", "One bar per channel, value at cursor"},
     .enabled = with_session},
    {.key = CommandId::Gauges,
     .id = "vexo.windows.gauges",
     .icon = "circle-gauge",
     .label = {"Jauges…", "Gauges…"},
     .hover = {"Cadrans à aiguille, valeur au curseur", "Needle dials, value at cursor"},
     .enabled = with_session},
    {.key = CommandId::DisplayValues,
     .id = "vexo.windows.values",
     .icon = "hash",
     .label = {"Affichage de valeurs…", "Display value…"},
     .hover = {"Gros chiffres au curseur (Δ datum, référence)",
               "Big digits at cursor (datum Δ, reference)"},
     .enabled = with_session},
    {.key = CommandId::GgDiagram,
     .id = "vexo.windows.gg",
     .icon = "crosshair",
     .label = {"Diagramme G-G…", "G-G diagram…"},
     .hover = {"Accélération latérale × longitudinale, grille circulaire (WinTAX G-G)",
               "Lateral × longitudinal acceleration, circular grid (WinTAX G-G)"},
     .enabled = with_session},
    {.key = CommandId::LapReport,
     .id = "vexo.windows.lap_report",
     .icon = "list-ordered",
     .label = {"Rapport de laps…", "Lap report…"},
     .hover = {"Durée et min/max/moy par lap et par canal (WinTAX Lap Report)",
               "Time and min/max/avg per lap and channel (WinTAX Lap Report)"},
     .enabled = with_session},
    {.key = CommandId::CornerReport,
     .id = "vexo.windows.corner_report",
     .icon = "corner-down-right",
     .label = {"Rapport par virage…", "Corner report…"},
     .hover = {"Virages détectés sur la trace GPS : vitesses entrée/apex/sortie, point de "
               "freinage, g latéral, et l'écart au tour de référence",
               "Corners detected from the GPS track: entry/apex/exit speeds, braking point, "
               "lateral g, and the delta to the reference lap"},
     .enabled = with_session},
    {.key = CommandId::DeltaReport,
     .id = "vexo.windows.delta_report",
     .icon = "timer",
     .label = {"Rapport d'écart…", "Delta report…"},
     .hover = {"Où le temps se gagne et se perd : écart par secteur, par virage ou tous les N "
               "mètres, et écart cumulé",
               "Where time is won and lost: delta per sector, per corner or every N metres, "
               "plus the cumulative delta"},
     .enabled = with_session},
    {.key = CommandId::SessionSummary,
     .id = "vexo.windows.session_summary",
     .icon = "clipboard-list",
     .label = {"Bilan de session…", "Session summary…"},
     .hover = {"Meilleur tour, meilleur théorique, régularité, dégradation des chronos, "
               "meilleurs secteurs et vitesses",
               "Best lap, theoretical best, consistency, lap time drift, best sectors and "
               "speeds"},
     .enabled = with_session},
    {.key = CommandId::LapTrend,
     .id = "vexo.windows.lap_trend",
     .icon = "trending-up",
     .label = {"Tendance par laps…", "Lap trend…"},
     .hover = {"Une statistique par lap, tracée lap par lap (WinTAX Trend)",
               "One statistic per lap, plotted lap by lap (WinTAX Trend)"},
     .enabled = with_session},
    {.key = CommandId::GpsMap,
     .id = "vexo.windows.gps_map",
     .icon = "map",
     .label = {"Carte GPS", "GPS map"},
     .enabled = with_session},
    // Like the other views the thumbnail needs a session, though not a position pair: on a
    // session without one it opens on its "no GPS track" line. The row stays open like the
    // other check rows.
    {.key = CommandId::CircuitThumbnail,
     .id = "vexo.windows.circuit_thumbnail",
     .icon = "route",
     .label = {"Miniature circuit", "Circuit thumbnail"},
     .hover = {"Petite fenêtre flottante : la trace GPS du run entier et la voiture à l'instant "
               "du curseur. Son fond peut être transparent — un clic sur la miniature fait "
               "revenir son cadre.",
               "Small floating window: the GPS track of the whole run and the car at the "
               "cursor. Its background can be transparent — a click on the thumbnail brings "
               "its frame back."},
     .enabled = with_session,
     .checked = [](const S& s) { return s.minimap_open; }},
    {.key = CommandId::View3d,
     .id = "vexo.windows.view3d",
     .icon = "rotate-3d",
     .label = {"Vue 3D…", "3D view…"},
     .enabled = not_yet},
    {.key = CommandId::Render3d,
     .id = "vexo.windows.render3d",
     .icon = "sparkles",
     .label = {"3D Render…", "3D Render…"},
     .enabled = not_yet},
    {.key = CommandId::VideoView,
     .id = "vexo.windows.video_view",
     .icon = "video",
     .label = {"Vue vidéo", "Video view"},
     .hover = {"Ouvre une vue sur la vidéo importée, dans sa propre tuile. Sur une GoPro 360, "
               "chaque vue regarde où l'on veut, et toutes partagent le même décodage. Fichier "
               "→ Importer vidéo… pour en charger une.",
               "Opens a view on the imported video, in its own tile. On a GoPro 360 each view "
               "looks wherever you want, and they all share one decoder. File → Import video… "
               "to load one."},
     .enabled = with_video},
    // [SECTION] Display. The theme rows show the theme's own name.
    {.key = CommandId::ThemeSystem,
     .id = "vexo.theme.system",
     .icon = "sun-moon",
     .label = {},
     .enabled = always,
     .checked = [](const S& s) { return s.theme == fw::Theme::System; }},
    {.key = CommandId::ThemePaper,
     .id = "vexo.theme.paper",
     .icon = "sun",
     .label = {},
     .palette_label = {"Thème Veltrane Papier", "Veltrane Paper theme"},
     .enabled = always,
     .checked = [](const S& s) { return s.theme == fw::Theme::Paper; }},
    {.key = CommandId::ThemeNight,
     .id = "vexo.theme.night",
     .icon = "moon",
     .label = {},
     .palette_label = {"Thème Veltrane Nuit", "Veltrane Night theme"},
     .enabled = always,
     .checked = [](const S& s) { return s.theme == fw::Theme::Night; }},
    {.key = CommandId::ThemeOscilloscope,
     .id = "vexo.theme.oscilloscope",
     .icon = "sun-moon",
     .label = {},
     .enabled = always,
     .checked = [](const S& s) { return s.theme == fw::Theme::Oscilloscope; }},
    {.key = CommandId::ThemeLab,
     .id = "vexo.theme.lab",
     .icon = "sun-moon",
     .label = {},
     .enabled = always,
     .checked = [](const S& s) { return s.theme == fw::Theme::Lab; }},
    {.key = CommandId::ThemeDraft,
     .id = "vexo.theme.draft",
     .icon = "sun-moon",
     .label = {},
     .enabled = always,
     .checked = [](const S& s) { return s.theme == fw::Theme::Draft; }},
    {.key = CommandId::LanguageFr,
     .id = "vexo.language.fr",
     .icon = "languages",
     .label = {"Français", "Français"},
     .enabled = always,
     .checked = [](const S& s) { return s.lang == Lang::Fr; }},
    {.key = CommandId::LanguageEn,
     .id = "vexo.language.en",
     .icon = "languages",
     .label = {"English", "English"},
     .enabled = always,
     .checked = [](const S& s) { return s.lang == Lang::En; }},
    {.key = CommandId::LapBar,
     .id = "vexo.display.lap_bar",
     .icon = "flag",
     .label = {"Barre de tours", "Lap bar"},
     .hover = {"Bande permanente des tours (chrono, secteurs, Δ) sous la zone centrale",
               "Permanent lap strip (time, sectors, Δ) below the central area"},
     .enabled = always,
     .checked = [](const S& s) { return s.lap_strip_shown; },
     .keeps_menu_open = true},
    {.key = CommandId::FloatingWindows,
     .id = "vexo.display.floating",
     .icon = "app-window",
     .label = {"Fenêtres flottantes", "Floating windows"},
     .enabled = always,
     .checked = [](const S& s) { return s.floating; }},
    {.key = CommandId::TiledWindows,
     .id = "vexo.display.tiles",
     .icon = "layout-grid",
     .label = {"Tuiles (grille)", "Tiles (grid)"},
     .hover = {"Alt+flèches : focus · Alt+Entrée : agrandir",
               "Alt+arrows: focus · Alt+Enter: maximize"},
     .enabled = always,
     .checked = [](const S& s) { return !s.floating; }},
    {.key = CommandId::TileWindows,
     .id = "vexo.display.tile_windows",
     .icon = "grid-2x2",
     .label = {"Mosaïque", "Tile windows"},
     .hover = {"Répartit les fenêtres flottantes du panneau en grille",
               "Arranges the panel's floating windows in a grid"},
     .disabled_hover = {"En mode tuiles, les fenêtres sont déjà rangées en grille",
                        "In tiles mode the windows are already in a grid"},
     .enabled = tiling_available},
    {.key = CommandId::SaveLayout,
     .id = "vexo.layout.save",
     .icon = "save",
     .label = {"Sauver la disposition…", "Save layout…"},
     .enabled = with_session},
    {.key = CommandId::LoadLayout,
     .id = "vexo.layout.load",
     .icon = "folder-open",
     .label = {"Charger une disposition…", "Load layout…"},
     .enabled = with_session},
    // [SECTION] Help
    {.key = CommandId::UserGuide,
     .id = "vexo.help.user_guide",
     .icon = "book-open",
     .label = {"Guide d'utilisation", "User guide"},
     .enabled = user_guide_available},
    {.key = CommandId::About,
     .id = "vexo.help.about",
     .icon = "info",
     .label = {"À propos", "About"},
     .enabled = always},
    // [SECTION] The palette's own. Its comparison entry switches back and forth, where the
    // menu's only turns the mode on.
    {.key = CommandId::ToggleCompareMode,
     .id = "vexo.session.compare_toggle",
     .icon = "git-compare-arrows",
     .label = {"Mode Comparaison", "Compare mode"},
     .enabled = with_session},
    // Computed from the vehicle profile window, which opens on a session only.
    {.key = CommandId::VehicleLoadChannels,
     .id = "vexo.channels.vehicle_load",
     .icon = "sigma",
     .label = {"Canaux de dynamique véhicule", "Vehicle dynamics channels"},
     .enabled = with_session},
    {.key = CommandId::ZoomIn,
     .id = "vexo.zoom.in",
     .icon = "zoom-in",
     .label = {"Agrandir l'interface", "Zoom in"},
     .shortcut = "Ctrl +",
     .enabled = always},
    {.key = CommandId::ZoomOut,
     .id = "vexo.zoom.out",
     .icon = "zoom-out",
     .label = {"Réduire l'interface", "Zoom out"},
     .shortcut = "Ctrl −",
     .enabled = always},
    {.key = CommandId::ZoomReset,
     .id = "vexo.zoom.reset",
     .icon = "undo-2",
     .label = {"Taille réelle", "Actual size"},
     .shortcut = "Ctrl 0",
     .enabled = always},
};

// Walks the table at compile time and compares each row's key with its index, then checks the row
// count against the last command. Two swapped rows are enough to fail it: with BrowseFolder placed
// before OpenFile, index 0 would hold key 1 and the result would be false. A row missing from the
// middle fails too, because every row after it sits one index below its key, and so does a
// duplicated row, which pushes the next ones one index too high.
constexpr bool rows_in_key_order() {
  for (std::size_t i = 0; i < std::size(kTable); ++i) {
    // The test for a missing key comes first, so the key is dereferenced only when it is there. A
    // row written without its key member is thus refused here as well, which lets command_by_id
    // hand back a row's key without checking it again.
    if (!kTable[i].key || static_cast<std::size_t>(*kTable[i].key) != i) return false;
  }
  // The loop sees only the rows that exist, so rows missing at the very end would pass it; this
  // comparison catches them. ZoomReset has the value 71 and the table has 72 rows, so 71 + 1
  // equals 72. The name here must be that of the last command: when one is added after ZoomReset
  // together with its row, the table has 73 rows and the build stops until this line names the new
  // last key.
  return static_cast<std::size_t>(CommandId::ZoomReset) + 1 == std::size(kTable);
}
// This is what command() relies on when it indexes the table with no search and no bounds test.
// Without it, a misplaced row would still compile, and a menu entry would show the label and take
// the enabled state of another command.
static_assert(rows_in_key_order(), "one row per command, in the order of CommandId");

// The order here is the palette's own and has no tie to the table's, so entries can be moved
// freely. No check covers this list: a new command stays out of it until its key is added by hand.
// ToggleCompareMode stands here in place of CompareMode, since the palette entry switches both
// ways. Of the six themes only Night and Paper are listed, and they are the two whose rows have a
// palette_label; with the label empty, another theme would give an empty text.
constexpr CommandId kPaletteList[] = {
    CommandId::OpenFile,          CommandId::BrowseFolder,
    CommandId::DownloadF1,        CommandId::ImportVideo,
    CommandId::CloseSession,      CommandId::MergeFiles,
    CommandId::SaveV3d,           CommandId::GpsMap,
    CommandId::TimeGraph,         CommandId::XyGraph,
    CommandId::Circuits,          CommandId::LapSplit,
    CommandId::DistanceChannel,   CommandId::GpsAccelerations,
    CommandId::SoundEngineSpeed,  CommandId::EngineSpeedEstimator,
    CommandId::DeltaTimeTrace,    CommandId::DeltaTimeByGps,
    CommandId::VehicleProfile,    CommandId::VehicleLoadChannels,
    CommandId::ToggleCompareMode, CommandId::ThemeNight,
    CommandId::ThemePaper,        CommandId::ZoomIn,
    CommandId::ZoomOut,           CommandId::ZoomReset,
};

}  // namespace

// The span covers the constant table itself, with its length taken from the array, so nothing is
// copied and the view stays valid for the whole run of the program. Rows come in CommandId order,
// and a row's index in the span can be read as its key.
std::span<const Command> command_table() {
  return kTable;
}

// Takes the key's value as the row index: SplitMode is 9 and its row is the tenth. The index is
// not checked at run time, so the key must be one of the declared commands; a number cast to
// CommandId from outside has to be checked by the caller first. The reference points into the
// constant table and can be kept as long as the program runs.
const Command& command(CommandId key) {
  return kTable[static_cast<std::size_t>(key)];
}

// Goes through the rows in order and compares the whole text, case included, so "vexo.zoom.in"
// gives ZoomIn while "vexo.zoom" or "Vexo.zoom.in" gives nothing. An unknown or empty text is an
// ordinary outcome, reported as an empty result that the caller must test before using it with
// command(). The search is linear, which for 72 rows costs little.
std::optional<CommandId> command_by_id(std::string_view id) {
  for (const Command& c : kTable) {
    // The key handed back is set for every row, as rows_in_key_order proves at compile time, so an
    // empty result from this function can only mean that no id matched.
    if (id == c.id) return c.key;
  }
  return std::nullopt;
}

// Calls the row's predicate directly, which is why a row must name one even when it has no
// condition. The answer holds only for the state passed in: with session_loaded true and
// split_active false, SplitMode is enabled, and the same call gives false once a split has begun.
// Callers therefore ask again with a current state instead of keeping the answer.
bool command_enabled(CommandId key, const CommandState& state) {
  return command(key).enabled(state);
}

// Tells whether a row carries its tick for this state. With floating false, TiledWindows gives
// true and FloatingWindows false. A false answer does not separate a switch that is off from a
// command that has no tick at all, such as OpenFile; the row's checked member tells them apart.
bool command_checked(CommandId key, const CommandState& state) {
  const Command& c = command(key);
  // The pointer is tested first because most rows leave checked out; calling it regardless would
  // go through a null function pointer.
  return c.checked && c.checked(state);
}

// Prefers the wording made for the palette and falls back to the menu's label. In English,
// OpenFile gives "Open a file…" from its palette_label, while SaveV3d has none and gives its menu
// text, "Save V3D file…". When both are empty, as for ThemeLab or the three elevation sources, the
// result is an empty text and the name must come from somewhere else. The parameter hides the
// function command() inside this body.
const char* command_palette_label(const Command& command) {
  return command.palette_label.empty() ? command.label.now() : command.palette_label.now();
}

// Gives keys, not rows, in the order the palette list is written; command() or
// command_palette_label then leads from a key to its texts. The list takes no account of the
// state, so a caller that wants to know whether an entry can run has to ask command_enabled for
// it.
std::span<const CommandId> palette_command_list() {
  return kPaletteList;
}

}  // namespace vexo
