#pragma once
// The command palette's entries for the running session and what running each one does.
// The palette widget only sees the entries; the action at the same index says what to do.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/command_palette.h"
#include "session/shell/app_state.h"

namespace vexo {

// The actions, one record each; the names of several would clash with the state's own types.
namespace palette_action {

struct OpenChannel {
  std::size_t channel = 0;  // index in the session's channel table
  bool operator==(const OpenChannel&) const = default;
};
struct GoToTime {
  double time_s = 0.0;  // the start of a lap
  bool operator==(const GoToTime&) const = default;
};
struct CompareFile {
  std::optional<std::size_t> file;  // none: the session file
  bool operator==(const CompareFile&) const = default;
};
struct OpenFile {
  bool operator==(const OpenFile&) const = default;
};
struct BrowseFolder {
  bool operator==(const BrowseFolder&) const = default;
};
struct DownloadF1 {
  bool operator==(const DownloadF1&) const = default;
};
struct ImportVideo {
  bool operator==(const ImportVideo&) const = default;
};
struct CloseSession {
  bool operator==(const CloseSession&) const = default;
};
struct MergeFiles {
  bool operator==(const MergeFiles&) const = default;
};
struct SaveV3d {
  bool operator==(const SaveV3d&) const = default;
};
struct GpsMap {
  bool operator==(const GpsMap&) const = default;
};
struct TimeGraph {
  bool operator==(const TimeGraph&) const = default;
};
struct XyGraph {
  bool operator==(const XyGraph&) const = default;
};
struct Circuits {
  bool operator==(const Circuits&) const = default;
};
struct LapSplit {
  bool operator==(const LapSplit&) const = default;
};
struct DistanceChannel {
  bool operator==(const DistanceChannel&) const = default;
};
struct GpsAccelerations {
  bool operator==(const GpsAccelerations&) const = default;
};
struct SoundEngineSpeed {
  bool operator==(const SoundEngineSpeed&) const = default;
};
struct EngineSpeedEstimator {
  bool operator==(const EngineSpeedEstimator&) const = default;
};
struct DeltaTimeTrace {
  bool operator==(const DeltaTimeTrace&) const = default;
};
struct DeltaTimeByGps {
  bool operator==(const DeltaTimeByGps&) const = default;
};
struct VehicleProfile {
  bool operator==(const VehicleProfile&) const = default;
};
struct VehicleLoadChannels {
  bool operator==(const VehicleLoadChannels&) const = default;
};
struct CompareMode {
  bool operator==(const CompareMode&) const = default;
};
struct SetTheme {
  fw::Theme theme = fw::Theme::Paper;
  bool operator==(const SetTheme&) const = default;
};
struct Zoom {
  std::string id;  // "vexo.zoom.in", "vexo.zoom.out" or "vexo.zoom.reset"
  bool operator==(const Zoom&) const = default;
};

}  // namespace palette_action

using PaletteAction =
    std::variant<palette_action::OpenChannel, palette_action::GoToTime, palette_action::CompareFile,
                 palette_action::OpenFile, palette_action::BrowseFolder, palette_action::DownloadF1,
                 palette_action::ImportVideo, palette_action::CloseSession,
                 palette_action::MergeFiles, palette_action::SaveV3d, palette_action::GpsMap,
                 palette_action::TimeGraph, palette_action::XyGraph, palette_action::Circuits,
                 palette_action::LapSplit, palette_action::DistanceChannel,
                 palette_action::GpsAccelerations, palette_action::SoundEngineSpeed,
                 palette_action::EngineSpeedEstimator, palette_action::DeltaTimeTrace,
                 palette_action::DeltaTimeByGps, palette_action::VehicleProfile,
                 palette_action::VehicleLoadChannels, palette_action::CompareMode,
                 palette_action::SetTheme, palette_action::Zoom>;

// The two parallel lists of one open frame: `actions[i]` runs when `commands[i]` is chosen.
struct PaletteEntries {
  std::vector<fw::PaletteCommand> commands;
  std::vector<PaletteAction> actions;
};

// Appends the entry and its action; the entry's id becomes its index as a decimal text.
void push_palette_command(PaletteEntries& entries, fw::PaletteCommand command,
                          PaletteAction action);

// Fixed commands, zoom commands, laps (#), files (@) and channels, in this order, in the
// current language.
PaletteEntries build_palette_entries(const LoadedSession& loaded, const Comparison& compare,
                                     const AttachedMedia& media);

// The rate and unit text shown beside a channel entry: "{rate}  {unit}" without trailing
// spaces; the rate with no decimals from 1 Hz, two below, none when it cannot be told.
std::string palette_channel_detail(double rate_hz, std::string_view unit);

// Carries out the action at once; the operations it calls report on the status line.
void run_palette_action(AppState& state, const PaletteAction& action);

}  // namespace vexo
