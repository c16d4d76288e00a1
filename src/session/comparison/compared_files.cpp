/*
 * Turns a path into one more compared file. The path is read as video telemetry or as a data file,
 * the session's formulas, calibrations and filters are copied onto the result, the formulas are
 * evaluated, and calibration and filter are then worked into the samples. All of this happens on
 * local objects inside a guarded step; the comparison is touched only once a complete file exists,
 * and the laps are recomputed last.
 */
#include "session/comparison/compared_files.h"

#include <utility>
#include <variant>

#include "analysis/dsp.h"
#include "analysis/virtual_channels.h"
#include "base/platform.h"
#include "data/file_meta.h"
#include "data/logger_open.h"
#include "data/video_telemetry.h"
#include "i18n/i18n.h"
#include "session/laps/laps.h"
#include "session/status/guarded_step.h"

namespace vexo {

namespace {

// What one read of a compared file gives before it joins the list.
struct ReadFile {
  Dataset dataset;
  // Stays empty for a file that load_data_file read.
  std::optional<VideoSource> video;
};

Result<ReadFile> read_file(const std::filesystem::path& path) {
  if (goes_to_video_telemetry(path)) {
    auto imported = import_video_telemetry(path);
    if (!imported) return std::move(imported).take_error();
    return ReadFile{std::move(imported->dataset), std::move(imported->video)};
  }
  auto dataset = load_data_file(path);
  if (!dataset) return std::move(dataset).take_error();
  return ReadFile{std::move(*dataset), std::nullopt};
}

// Calibration comes first because the filter works on calibrated values: with scale 2 and offset
// 1, a stored 3 reaches the filter as 7. Each is cleared once applied, so displaying the channel
// later does not apply it a second time.
void bake_calibration_and_filter(Dataset& ds) {
  for (Channel& ch : ds.channels) {
    if (ch.cal) {
      for (double& v : ch.values) v = v * ch.cal->scale + ch.cal->offset;
      ch.cal.reset();
    }
    if (!std::holds_alternative<FilterNone>(ch.filter)) {
      ch.values = to_samples(apply_filter(ch.filter, effective_time(ds, ch), ch.values));
      ch.filter = FilterNone{};
    }
  }
}

}  // namespace

std::string file_display_name(std::string_view path) {
  const std::filesystem::path p{std::string(path)};
  std::string name = platform::path_display(p.filename());
  return name.empty() ? std::string(path) : name;
}

std::vector<fw::FileFilter> compared_file_filters() {
  return {fw::FileFilter{
      translate("Données et vidéos (CSV, PDS, MAT, ZIP, ZTX, V3D, 360, MP4, VBO)",
                "Data and video (CSV, PDS, MAT, ZIP, ZTX, V3D, 360, MP4, VBO)"),
      {"csv", "pds", "mat", "zip", "ztx", "v3d", "360", "mp4", "mov", "lrv", "vbo", "avi"}}};
}

void adopt_session_channel_setup(Dataset& added, const Dataset* session) {
  // Without a session there is nothing to show the file like: it stays as read.
  if (!session) return;
  for (const Channel& ch : session->channels) {
    // A channel the file already has under that name wins over the session's formula and keeps its
    // recorded values.
    if (!ch.formula || find_channel_exact(added, ch.name)) continue;
    Channel formula;
    formula.name = ch.name;
    formula.formula = ch.formula;
    added.channels.push_back(std::move(formula));
  }
  for (Channel& ch : added.channels) {
    const auto namesake = find_channel_exact(*session, ch.name);
    if (!namesake) continue;
    const Channel& main = session->channels[*namesake];
    // Copied even when the session's channel has neither, which drops the file's own. A channel
    // without a namesake keeps its own, and the last step bakes those in.
    ch.cal = main.cal;
    ch.filter = main.filter;
  }
  // The formulas read the file's own channels, shown like the session's, before the shown
  // values are baked in.
  recompute_virtual_channels(added);
  bake_calibration_and_filter(added);
}

void add_compared_file(LoadedSession& loaded, Comparison& compare, ViewState& view,
                       StatusLine& status, const LapConfig& lap_config,
                       const std::filesystem::path& path) {
  const char* prefix = translate("Comparaison :", "Comparison:");
  std::optional<ComparedFile> file;
  // A reader that throws (a file too large for memory) fails like one that refuses the file.
  StatusLine guard;
  const bool returned = run_guarded(guard, [&] {
    auto read = read_file(path);
    if (!read) {
      // Held in the local status line so that the prefix can be put in front of it below.
      // Returning here leaves `file` empty, which marks the failure.
      guard.error_text = read.error();
      return;
    }
    const Dataset* session = loaded.session ? &*loaded.session : nullptr;
    adopt_session_channel_setup(read->dataset, session);
    file = ComparedFile{.dataset = std::move(read->dataset),
                        .video_origin = std::move(read->video),
                        .display_name = file_display_name(platform::path_display(path)),
                        .meta = detect_file_meta(path)};
  });
  if (!returned || !file) {
    status.error_text = std::string(prefix) + " " + guard.error_text.value_or("");
    return;
  }
  // The file has no laps yet, so it must be in the list before the laps are recomputed.
  compare.compared_files.push_back(std::move(*file));
  status.error_text.reset();
  recompute_laps(loaded, compare, view, lap_config);
}

}  // namespace vexo
