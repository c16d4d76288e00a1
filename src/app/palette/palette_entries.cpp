#include "app/palette/palette_entries.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <utility>

#include "VexoFramework/zoom.h"
#include "app/menus/file_commands.h"
#include "app/menus/menu_bodies.h"
#include "app/merge/browse_folder_step.h"
#include "app/merge/merge_files_step.h"
#include "app/openf1/openf1_dialog.h"
#include "app/shell/ui_state.h"
#include "base/unicode.h"
#include "data/lap.h"
#include "i18n/i18n.h"
#include "session/channel_panel/channel_open.h"
#include "session/channel_panel/channel_rows.h"
#include "session/circuits/circuits_actions.h"
#include "session/comparison/comparison.h"
#include "session/computed_channels/computed_channel_commands.h"
#include "session/menus/command_availability.h"
#include "session/menus/window_builders.h"
#include "session/shell/prefs_store.h"
#include "session/video/video_attach.h"

namespace vexo {

namespace pa = palette_action;

namespace {

template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};

struct FixedEntry {
  const char* fr;
  const char* en;
  const char* icon;
};

// In the order of the actions they run: `OpenFile` to `CompareMode`, then the two themes.
constexpr FixedEntry kFixedEntries[] = {
    {"Ouvrir un fichier…", "Open a file…", "folder-open"},
    {"Parcourir un dossier…", "Browse a folder…", "folder"},
    {"Télécharger des données F1…", "Download F1 data…", "download"},
    {"Importer vidéo (GoPro / VBOX)…", "Import video (GoPro / VBOX)…", "film"},
    {"Fermer la séance…", "Close the session…", "x"},
    {"Fusionner des fichiers…", "Merge files…", "merge"},
    {"Sauver fichier V3D…", "Save V3D file…", "save"},
    {"Carte GPS", "GPS map", "map"},
    {"Graphe temporel…", "Time graph…", "chart-line"},
    {"Graphe X/Y…", "X/Y graph…", "chart-scatter"},
    {"Circuits…", "Circuits…", "route"},
    {"Laps (découpe)…", "Laps (split)…", "flag"},
    {"Canal distance (m)", "Distance channel (m)", "ruler"},
    {"Accélérations GPS (repère véhicule)", "GPS accelerations (vehicle frame)", "gauge"},
    {"Estimation du régime (son)", "Engine speed from sound", "gauge"},
    {"Estimateur de régime…", "Engine speed estimator…", "audio-waveform"},
    {"Piste de delta-temps", "Delta-time trace", "timer"},
    {"Écart de temps (par point GPS)", "Delta-time (by GPS point)", "map-pin"},
    {"Profil véhicule…", "Vehicle profile…", "car"},
    {"Canaux de dynamique véhicule", "Vehicle dynamics channels", "sigma"},
    {"Mode Comparaison", "Compare mode", "git-compare-arrows"},
    {"Thème Veltrane Nuit", "Veltrane Night theme", "moon"},
    {"Thème Veltrane Papier", "Veltrane Paper theme", "sun"},
};
constexpr std::size_t kFirstFixedAction = 3;  // `OpenFile`
constexpr std::size_t kThemeEntry = 21;       // Night, then Paper

// A large table of the action variant itself sends the compiler's constant evaluation far
// out of memory; the action is made from the entry's position instead.
template <std::size_t... I>
PaletteAction fixed_action(std::size_t entry, std::index_sequence<I...>) {
  if (entry >= kThemeEntry) {
    return pa::SetTheme{entry == kThemeEntry ? fw::Theme::Night : fw::Theme::Paper};
  }
  PaletteAction out;
  ((entry == I ? (out.emplace<I + kFirstFixedAction>(), 0) : 0), ...);
  return out;
}

PaletteAction fixed_action(std::size_t entry) {
  return fixed_action(entry, std::make_index_sequence<kThemeEntry>{});
}

fw::PaletteCommand palette_entry(const char* icon, std::string label, std::string category) {
  fw::PaletteCommand c = fw::new_palette_command({}, icon, std::move(label));
  c.category = std::move(category);
  return c;
}

// Laps other than the out and in laps read "Lap n"; those two (and nothing else) keep their
// bare short name.
std::string lap_entry_label(const Lap& lap, std::size_t lap_count) {
  const std::string text = lap_label(lap, lap_count);
  if (lap.standing || (lap.number >= 2 && lap.number < lap_count)) {
    return fmt::format(fmt::runtime(translate("Tour {}", "Lap {}")), text);
  }
  return text;
}

// The last component of the source path, or the whole text when it has none that reads.
std::string session_file_label(const std::string& source) {
  const std::string name = std::filesystem::path(source).filename().string();
  if (name.empty() || name == "." || name == ".." || !unicode::is_valid_utf8(name)) {
    return source;
  }
  return name;
}

std::string stored_zoom_id(std::string_view id) {
  if (id == "vexo.zoom.in" || id == "vexo.zoom.out") return std::string(id);
  return "vexo.zoom.reset";
}

void push_laps(PaletteEntries& out, const std::vector<Lap>& laps) {
  const std::string category = translate("Tours", "Laps");
  for (const Lap& lap : laps) {
    fw::PaletteCommand c = palette_entry("flag", lap_entry_label(lap, laps.size()), category);
    c.shortcut = localize_numbers(fmt::format("t = {:.1f} s", lap.start));
    c.prefix = U'#';
    c.hidden_when_empty = true;
    push_palette_command(out, std::move(c), pa::GoToTime{lap.start});
  }
}

void push_files(PaletteEntries& out, const LoadedSession& loaded, const Comparison& compare) {
  const std::string category = translate("Fichiers", "Files");
  const auto push_file = [&](std::string label, const char* shortcut,
                             std::optional<std::size_t> file) {
    fw::PaletteCommand c = palette_entry("file-text", std::move(label), category);
    c.shortcut = shortcut;
    c.prefix = U'@';
    c.hidden_when_empty = true;
    push_palette_command(out, std::move(c), pa::CompareFile{file});
  };
  if (loaded.session) {
    push_file(session_file_label(loaded.session->source), translate("courant", "current"),
              std::nullopt);
  }
  const std::vector<ComparedFile>& files = compare.compared_files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    push_file(files[i].display_name, translate("comparaison", "comparison"), i);
  }
}

void push_channels(PaletteEntries& out, const Dataset& ds) {
  const std::string category = translate("Canaux", "Channels");
  for (std::size_t i = 0; i < ds.channels.size(); ++i) {
    const Channel& ch = ds.channels[i];
    fw::PaletteCommand c = palette_entry(channel_kind_icon(ch).data(), ch.name, category);
    c.shortcut = palette_channel_detail(channel_sample_rate(ds, ch),
                                        ch.cal ? std::string_view(ch.cal->unit) : "");
    c.hidden_when_empty = true;
    push_palette_command(out, std::move(c), pa::OpenChannel{i});
  }
}

// Each entry is enabled exactly when the menu row of the same command is.
struct EnablingRule {
  const LoadedSession& loaded;
  const Comparison& compare;
  const AttachedMedia& media;
  bool operator()(const pa::ImportVideo&) const { return video_import_available(); }
  bool operator()(const pa::SoundEngineSpeed&) const { return sound_engine_speed_available(); }
  bool operator()(const pa::EngineSpeedEstimator&) const {
    return engine_speed_estimator_available(media);
  }
  bool operator()(const pa::DeltaTimeTrace&) const {
    return delta_channels_available(loaded, compare);
  }
  bool operator()(const pa::DeltaTimeByGps&) const {
    return delta_channels_available(loaded, compare);
  }
  bool operator()(const pa::CloseSession&) const { return has_session(loaded); }
  bool operator()(const pa::MergeFiles&) const { return has_session(loaded); }
  bool operator()(const pa::SaveV3d&) const { return has_session(loaded); }
  bool operator()(const pa::GpsMap&) const { return has_session(loaded); }
  bool operator()(const pa::TimeGraph&) const { return has_session(loaded); }
  bool operator()(const pa::XyGraph&) const { return has_session(loaded); }
  bool operator()(const pa::LapSplit&) const { return has_session(loaded); }
  bool operator()(const pa::DistanceChannel&) const { return has_session(loaded); }
  bool operator()(const pa::GpsAccelerations&) const { return has_session(loaded); }
  bool operator()(const pa::VehicleProfile&) const { return has_session(loaded); }
  // Computed from the vehicle profile window, which opens on a session only.
  bool operator()(const pa::VehicleLoadChannels&) const { return has_session(loaded); }
  bool operator()(const pa::CompareMode&) const { return has_session(loaded); }
  // Files, folders, downloads, circuits, themes, zoom and the session's own entries.
  bool operator()(const auto&) const { return true; }
};

bool palette_action_enabled(const LoadedSession& loaded, const Comparison& compare,
                            const AttachedMedia& media, const PaletteAction& action) {
  return std::visit(EnablingRule{loaded, compare, media}, action);
}

}  // namespace

void push_palette_command(PaletteEntries& entries, fw::PaletteCommand command,
                          PaletteAction action) {
  command.id = std::to_string(entries.commands.size());
  entries.commands.push_back(std::move(command));
  entries.actions.push_back(std::move(action));
}

std::string palette_channel_detail(double rate_hz, std::string_view unit) {
  // The list's rate text, without the spaces a unit may end with.
  const std::string joined = channel_rate_text(std::isfinite(rate_hz) ? rate_hz : 0.0, unit);
  const std::string_view trimmed = unicode::trim(joined);
  if (trimmed.empty()) return {};
  return joined.substr(0,
                       static_cast<std::size_t>(trimmed.data() - joined.data()) + trimmed.size());
}

PaletteEntries build_palette_entries(const LoadedSession& loaded, const Comparison& compare,
                                     const AttachedMedia& media) {
  PaletteEntries out;
  const std::string actions = translate("Actions", "Actions");
  for (std::size_t i = 0; i < std::size(kFixedEntries); ++i) {
    const FixedEntry& e = kFixedEntries[i];
    fw::PaletteCommand c = palette_entry(e.icon, translate(e.fr, e.en), actions);
    PaletteAction action = fixed_action(i);
    c.enabled = palette_action_enabled(loaded, compare, media, action);
    push_palette_command(out, std::move(c), std::move(action));
  }
  for (fw::PaletteCommand& c : fw::zoom_commands(actions)) {
    std::string id = stored_zoom_id(c.id);
    push_palette_command(out, std::move(c), pa::Zoom{std::move(id)});
  }
  push_laps(out, loaded.session_laps);
  push_files(out, loaded, compare);
  if (loaded.session) push_channels(out, *loaded.session);
  return out;
}

void run_palette_action(AppState& s, const PaletteAction& action) {
  const Overloaded runner{
      [&](const pa::OpenChannel& a) { open_channel_in_time_window(s.loaded, s.view, a.channel); },
      [&](const pa::GoToTime& a) { s.loaded.cursor_time = a.time_s; },
      // Choosing a file entry compares it: compare mode goes on (through the switch that
      // drops the joined-laps view, which only the raw view has), then the file is
      // ticked or unticked.
      [&](const pa::CompareFile& a) {
        if (!s.compare.compare_mode) set_compare_mode(s.loaded, s.compare, s.view, true);
        toggle_compared_entry(s.compare, compare_source_of(a.file), std::nullopt);
      },
      [&](const pa::OpenFile&) {
        open_file_dialog(s.ui->file_dialogs.get(), s.opening, s.analysis.aliases);
      },
      [&](const pa::BrowseFolder&) { open_folder_browser(s.dialogs.browse, *s.ui); },
      [&](const pa::DownloadF1&) { open_openf1_dialog(s.dialogs.openf1, s.prefs); },
      [&](const pa::ImportVideo&) { open_gopro_vbox_video(s, s.ui->file_dialogs.get()); },
      [&](const pa::CloseSession&) {
        s.dialogs.close_session_dialog.open = s.loaded.session.has_value();
        s.dialogs.close_session_dialog.reset_layout = false;
      },
      [&](const pa::MergeFiles&) { open_merge_window(s.dialogs.merge); },
      [&](const pa::SaveV3d&) {
        save_v3d_file(s.ui->file_dialogs.get(), s.loaded, s.analysis, s.status);
      },
      [&](const pa::GpsMap&) { open_gps_map(s.loaded, s.view); },
      [&](const pa::TimeGraph&) { open_time_window(s.loaded, s.view); },
      [&](const pa::XyGraph&) { open_xy_window(s.loaded, s.view); },
      [&](const pa::Circuits&) { open_circuits_window(s.loaded, s.dialogs); },
      [&](const pa::LapSplit&) { s.dialogs.laps_split_open = true; },
      [&](const pa::DistanceChannel&) {
        add_distance_channel(s.loaded, s.compare, s.view, s.jobs.formula_recompute, s.status);
      },
      [&](const pa::GpsAccelerations&) {
        add_gps_accel_channels(s.loaded, s.compare, s.view, s.jobs.formula_recompute, s.status);
      },
      // The analysis and its channel follow from the flag later in the frame.
      [&](const pa::SoundEngineSpeed&) {
        s.analysis.analyseur.estimer_regime = !s.analysis.analyseur.estimer_regime;
      },
      [&](const pa::EngineSpeedEstimator&) { s.analysis.analyseur.open = true; },
      [&](const pa::DeltaTimeTrace&) {
        add_delta_channels(s.loaded, s.compare, s.view, s.jobs.formula_recompute, s.status,
                           s.analysis.lap_config, DeltaMode::ByDistance);
      },
      [&](const pa::DeltaTimeByGps&) {
        add_delta_channels(s.loaded, s.compare, s.view, s.jobs.formula_recompute, s.status,
                           s.analysis.lap_config, DeltaMode::ByGps);
      },
      [&](const pa::VehicleProfile&) { s.dialogs.vehicle_open = true; },
      [&](const pa::VehicleLoadChannels&) {
        add_vehicle_load_channels(s.loaded, s.compare, s.view, s.jobs.formula_recompute, s.status,
                                  s.analysis.vehicle);
      },
      [&](const pa::CompareMode&) {
        set_compare_mode(s.loaded, s.compare, s.view, !s.compare.compare_mode);
      },
      [&](const pa::SetTheme& a) {
        s.prefs.settings.theme = a.theme;
        store_prefs(s);
      },
      [&](const pa::Zoom& a) {
        fw::run_zoom_command(a.id, s.prefs.settings);
        store_prefs(s);
      }};
  std::visit(runner, action);
}

}  // namespace vexo
