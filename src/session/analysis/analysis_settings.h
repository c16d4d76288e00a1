/*
 * Groups the analysis settings in one plain struct with no logic of its own, so they can be kept
 * apart from the loaded session.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/alias_config.h"
#include "data/circuit_library.h"
#include "data/engine_speed_config.h"
#include "data/fusion_config.h"
#include "data/lap.h"
#include "data/lap_config.h"
#include "data/vehicle_config.h"
#include "map_model/minimap_model.h"
#include "session/analysis/fusion_dock_state.h"

namespace vexo {

// The analysis settings that the layout saves and that outlive any one session.
struct AnalysisSettings {
  LapConfig lap_config;
  std::uint8_t lap_order = 0;
  std::uint8_t sector_display = 0;
  CircuitLibrary circuits;
  GeoTransform track_georef{0.0, 0.0, 0.0, 0.1};
  std::vector<AliasConfig> aliases;
  VehicleConfig vehicle;
  std::string maptiler_key;
  MinimapState minimap;
  AnalyseurConfig analyseur;
  // Empty means that there is no fusion configuration, which differs from one holding default
  // values.
  std::optional<FusionConfig> fusion;
  // The exception here: its flags last for the run of the program and no layout keeps them.
  FusionDockState fusion_dock;
};

}  // namespace vexo
