#pragma once
// One picture per compared lap or file: the places the comparison wants this frame, and the
// window's places matched to them, keeping each player across frames and handing a player
// over to a new place on the same file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/dataset.h"
#include "data/lap.h"
#include "video_model/video_window.h"

namespace vexo {

struct PlaceSpec {
  VideoSource source;
  std::optional<std::pair<double, double>> lap_window;
  std::string place_key;
  std::string place_title;
  double place_time_s = 0.0;
  std::uint32_t place_colour = 0xffffffffu;
};

// A session as the places read it.
struct PlaceSession {
  const Dataset* dataset = nullptr;
  std::string title;
  const std::vector<Lap>* laps = nullptr;
  std::optional<VideoSource> video;  // none: the session gets no place
};

// One compared entry: its session (none for the main one, else a compared file's index),
// its lap, its time offset and colour.
struct PlaceEntry {
  std::optional<std::size_t> file;
  std::optional<std::size_t> lap;
  double time_offset = 0.0;
  std::uint32_t colour = 0xffffffffu;
};

struct PlaceInputs {
  std::optional<PlaceSession> main;  // none without a loaded session
  std::vector<PlaceSession> files;   // the compared files, in their order
  std::vector<PlaceEntry> entries;   // in the comparison's order
  std::size_t lap_count = 0;         // the session's lap count, for the lap labels
  double cursor_s = 0.0;
};

// The main session's title: the file name of its source when it is valid text, else the
// whole source.
std::string session_place_title(std::string_view source);

std::vector<PlaceSpec> build_place_specs(const PlaceInputs& inputs);

// "None" or "Some(n)" of each selector, joined by ':'.
std::string place_key(std::optional<std::size_t> file, std::optional<std::size_t> lap);

// For each spec in order, the first old place with its key, taken out of `old`.
std::vector<std::optional<VideoPlace>> collect_places_by_key(std::vector<VideoPlace>& old,
                                                             const std::vector<PlaceSpec>& specs);

// Makes the window's places match the specs, one per spec in their order.
void sync_pilotage_places(VideoWindow& window, std::vector<PlaceSpec> specs);

}  // namespace vexo
