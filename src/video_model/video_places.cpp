#include "video_model/video_places.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "base/unicode.h"

namespace vexo {

namespace {

// A session as one compared entry names it, with the lap count its lap labels count from.
struct EntrySession {
  const PlaceSession* session = nullptr;
  std::size_t lap_count = 0;
};

std::optional<EntrySession> entry_session(const PlaceInputs& inputs, const PlaceEntry& entry) {
  if (!entry.file) {
    if (!inputs.main) return std::nullopt;
    return EntrySession{&*inputs.main, inputs.lap_count};
  }
  if (*entry.file >= inputs.files.size()) return std::nullopt;
  const PlaceSession& file = inputs.files[*entry.file];
  return EntrySession{&file, file.laps ? file.laps->size() : 0};
}

std::optional<PlaceSpec> place_spec_of(const PlaceInputs& inputs, const PlaceEntry& entry) {
  const std::optional<EntrySession> found = entry_session(inputs, entry);
  if (!found || !found->session->video || !found->session->dataset) return std::nullopt;
  const PlaceSession& session = *found->session;
  const Dataset& dataset = *session.dataset;
  const VideoSource& video = *session.video;

  std::string title = session.title;
  std::optional<std::pair<double, double>> lap_window;
  double t0 = 0.0;
  if (entry.lap) {
    if (!session.laps || *entry.lap >= session.laps->size()) return std::nullopt;
    const Lap& lap = (*session.laps)[*entry.lap];
    t0 = lap.start;
    title = fmt::format("{} · {}", title, lap_label(lap, found->lap_count));
    lap_window.emplace(lap.start, lap.end);
  } else {
    if (dataset.time.empty()) return std::nullopt;
    t0 = dataset.time.front();
  }

  // The lap window carries the same clock shift as the time, without the cursor.
  double shift = video.offset_s;
  if (dataset.epoch_utc && video.epoch_utc) shift += *dataset.epoch_utc - *video.epoch_utc;
  if (lap_window) {
    lap_window->first += shift;
    lap_window->second += shift;
  }
  PlaceSpec spec;
  spec.source = video;
  spec.lap_window = lap_window;
  spec.place_key = place_key(entry.file, entry.lap);
  spec.place_title = std::move(title);
  spec.place_time_s = inputs.cursor_s + t0 - entry.time_offset + shift;
  spec.place_colour = entry.colour;
  return spec;
}

std::string selector_text(std::optional<std::size_t> index) {
  return index ? fmt::format("Some({})", *index) : std::string("None");
}

// The components that name the file: a "." inside the path and the empty name a trailing
// separator leaves say nothing, while a leading "." keeps the path relative to here.
std::vector<std::filesystem::path> naming_components(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> parts;
  for (const std::filesystem::path& part : path) {
    if (part.empty()) continue;
    if (part == "." && !parts.empty()) continue;
    parts.push_back(part);
  }
  return parts;
}

bool same_video_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  return naming_components(a) == naming_components(b);
}

VideoPlace new_place_for(const PlaceSpec& spec) {
  VideoPlace place;
  place.source = spec.source;
  place.place_key = spec.place_key;
  place.place_title = spec.place_title;
  return place;
}

// What follows a player from one place to the next; the key, title and source stay behind.
void take_player_of(VideoPlace& to, VideoPlace&& from) {
  to.player = std::move(from.player);
  to.opening = std::move(from.opening);
  to.opening_closed = from.opening_closed;
  to.open_error = std::move(from.open_error);
  to.open_path = std::move(from.open_path);
  to.lrv_path = std::move(from.lrv_path);
  to.carried = from.carried;
}

double clamped_place_time(const PlaceSpec& spec) {
  const auto& window = spec.lap_window;
  if (!window || !(window->second > window->first)) return spec.place_time_s;
  return std::clamp(spec.place_time_s, window->first, window->second);
}

}  // namespace

std::string session_place_title(std::string_view source) {
  const std::filesystem::path path(source);
  const std::string name = path.filename().string();
  if (!name.empty() && unicode::is_valid_utf8(name)) return name;
  return unicode::to_utf8_lossy(source);
}

std::vector<PlaceSpec> build_place_specs(const PlaceInputs& inputs) {
  std::vector<PlaceSpec> specs;
  specs.reserve(inputs.entries.size());
  for (const PlaceEntry& entry : inputs.entries) {
    if (auto spec = place_spec_of(inputs, entry)) specs.push_back(std::move(*spec));
  }
  return specs;
}

std::string place_key(std::optional<std::size_t> file, std::optional<std::size_t> lap) {
  return selector_text(file) + ":" + selector_text(lap);
}

std::vector<std::optional<VideoPlace>> collect_places_by_key(std::vector<VideoPlace>& old,
                                                             const std::vector<PlaceSpec>& specs) {
  std::vector<std::optional<VideoPlace>> found;
  found.reserve(specs.size());
  for (const PlaceSpec& spec : specs) {
    const auto it = std::find_if(old.begin(), old.end(), [&](const VideoPlace& place) {
      return place.place_key == spec.place_key;
    });
    if (it == old.end()) {
      found.emplace_back();
      continue;
    }
    found.emplace_back(std::move(*it));
    old.erase(it);
  }
  return found;
}

void sync_pilotage_places(VideoWindow& window, std::vector<PlaceSpec> specs) {
  std::vector<VideoPlace> old = std::move(window.places);
  window.places.clear();
  std::vector<std::optional<VideoPlace>> places = collect_places_by_key(old, specs);

  // A new place on a file an unwanted place already decodes takes that place's player, so
  // changing the compared lap of one file does not open the file again.
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (places[i]) continue;
    VideoPlace& place = places[i].emplace(new_place_for(specs[i]));
    const auto same_file = std::find_if(old.begin(), old.end(), [&](const VideoPlace& o) {
      return same_video_file(o.source.path, specs[i].source.path);
    });
    if (same_file == old.end()) continue;
    take_player_of(place, std::move(*same_file));
    old.erase(same_file);
  }

  window.places.reserve(specs.size());
  for (std::size_t i = 0; i < specs.size(); ++i) {
    VideoPlace& place = *places[i];
    PlaceSpec& spec = specs[i];
    place.place_time_s = clamped_place_time(spec);
    place.lap_window = spec.lap_window;
    place.place_title = std::move(spec.place_title);
    place.place_colour = spec.place_colour;
    window.places.push_back(std::move(place));
  }
  // What is left in `old` goes with this scope, closing its players.
}

}  // namespace vexo
