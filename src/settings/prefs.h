#pragma once
// The user's own settings, kept apart from any layout: appearance, language, last file,
// VBOX UTC offset, the About choice, the standing-start thresholds, the map's tile
// servers and the OpenF1 service's address. One small JSON file in the user's profile
// folder, read once at start-up and rewritten whole on each change.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "VexoFramework/appearance.h"
#include "data/lap_config.h"
#include "i18n/i18n.h"
#include "json/function_ref.h"

namespace vexo {

// The framework's untouched appearance. A file that still shows exactly this appearance
// has never had it chosen, so a legacy theme name in it may take over.
inline fw::Settings default_appearance() {
  return fw::Settings{fw::Theme::Night, 13.0f, fw::ButtonStyle::Filled, 1.0f};
}

// What the preferences file keeps that the running program holds as its own, copied whole
// between the file and the program's state.
struct UserPrefs {
  fw::Settings appearance = default_appearance();
  Lang lang = Lang::Fr;
  std::optional<std::string> last_file;
  double vbo_utc_offset_h = 0.0;
  bool hide_about_on_startup = false;
  // The map's tile servers, when the user points the map elsewhere than the services' own
  // addresses (a mirror, a local cache server); written only when set.
  std::optional<std::string> map_tiles_plan_url;
  std::optional<std::string> map_tiles_satellite_url;
  // The OpenF1 service's address, when the user points it elsewhere than the service's own
  // (a mirror, a local server); written only when set.
  std::optional<std::string> openf1_api_base;
  // The elevation services' and the MapTiler Cloud API's (terrain and vector tiles)
  // addresses, likewise.
  std::optional<std::string> open_meteo_api_base;
  std::optional<std::string> opentopodata_api_base;
  std::optional<std::string> maptiler_api_base;
  // The GPS alignment's public services (observation and ephemeris archives, official
  // coordinates, the three station catalogues), likewise. The NTRIP caster is "http://" on
  // its own port: its protocol has no TLS.
  std::optional<std::string> rtk_euref_archive;
  std::optional<std::string> rtk_noaa_cors_archive;
  std::optional<std::string> rtk_igs_broadcast_archive;
  std::optional<std::string> rtk_ngs_coordinates;
  std::optional<std::string> rtk_epn_station_file;
  std::optional<std::string> rtk_noaa_cors_sites;
  std::optional<std::string> rtk_ntrip_caster;
};

// The preferences file: the user's own preferences and what it keeps of others' records.
struct Prefs {
  UserPrefs user;
  std::optional<std::string> theme;  // legacy theme name: read, migrated, never written
  std::optional<Lap0Config> lap0;    // the lap settings' standing-start thresholds
};

// Legacy theme names, matched exactly ("Dark" was Night's old name, "Light" Paper's);
// anything else is Night.
fw::Theme theme_from_name(std::string_view name);

// The profile folder (`USERPROFILE`, else `HOME`, else the password database's home) joined
// with ".vexo3d_viewer_prefs.json"; empty, so nothing is read or written, when the user has
// no profile folder at all: the working folder is never used.
std::filesystem::path prefs_file_path();

// What the fallback takes from the automatic layout file: its language and its legacy
// theme name.
struct LayoutPrefs {
  Lang lang = Lang::Fr;
  std::optional<std::string> theme;
};
// Reads the automatic layout file when the fallback needs it; absent when there is none.
using LayoutPrefsSource = json::FunctionRef<std::optional<LayoutPrefs>()>;

// Never fails and shows nothing: a missing or unusable file gives the defaults, with the
// theme and language of the layout file when there is one. The form without a source
// has no layout to fall back on.
Prefs load_prefs();
Prefs load_prefs(LayoutPrefsSource layout);
Prefs load_prefs_from(const std::filesystem::path& file, LayoutPrefsSource layout);

// Rewrites the whole file; a failure is dropped (the next change writes it again).
void save_prefs(const Prefs& prefs);
void save_prefs_to(const std::filesystem::path& file, const Prefs& prefs);

}  // namespace vexo
