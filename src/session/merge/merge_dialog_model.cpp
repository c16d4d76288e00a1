/*
 * Derives the names a merge shows from file paths, decides whether a clock gap looks like a
 * time-zone slip, and makes the dataset copies a merge works on. The naming functions share one
 * check, so an empty or badly encoded path component never becomes a name and a fallback takes its
 * place. The correction comes out in hours, signed so that adding it to a clock closes the gap,
 * which is the unit the label, the note and the clock shift all take.
 */
#include "session/merge/merge_dialog_model.h"

#include <fmt/format.h>

#include <cmath>
#include <new>

#include "base/parallel_for.h"
#include "base/unicode.h"
#include "data/logger_open.h"
#include "data/merge_sources.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

// A path component as text, or nothing when it is empty or not valid UTF-8.
std::optional<std::string> component_text(const std::filesystem::path& part) {
  std::string text = part.string();
  if (text.empty() || !unicode::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// A copy of the dataset made on the worker pool, the time base and each channel a task of
// their own: a session's samples are gigabytes, and one thread alone would take every page
// fault of the copy.
Dataset copy_side_by_side(const Dataset& from) {
  Dataset to;
  to.channels.resize(from.channels.size());
  // Index 0 carries the time base and the small fields, index i the channel i - 1. The channels
  // are resized beforehand, so each task writes only its own slot and none moves the vector under
  // another.
  auto copied = parallel_for(from.channels.size() + 1, [&](std::size_t i) {
    if (i > 0) {
      to.channels[i - 1] = from.channels[i - 1];
      return;
    }
    to.source = from.source;
    to.time = from.time;
    to.epoch_utc = from.epoch_utc;
    to.epoch_hint_utc = from.epoch_hint_utc;
    to.notes = from.notes;
    to.data_version = from.data_version;
  });
  // Throwing here keeps a partly filled copy from reaching the caller.
  if (!copied) throw std::bad_alloc();
  return to;
}

}  // namespace

std::optional<double> merge_clock(const Dataset& ds) {
  if (!ds.epoch_utc || std::isnan(*ds.epoch_utc)) return std::nullopt;
  return ds.epoch_utc;
}

std::string merge_base_label(std::string_view path_text) {
  if (!unicode::is_valid_utf8(path_text)) return std::string(path_text);
  // A path ending in a separator, such as "runs/day1/", has an empty file name, so the whole text
  // is the label.
  return component_text(std::filesystem::path(path_text).filename())
      .value_or(std::string(path_text));
}

std::string merge_base_name(std::string_view path_text) {
  return merge_stem_name(path_text, "base");
}

std::string merge_stem_name(std::string_view path_text, std::string_view fallback) {
  std::optional<std::string> stem;
  if (unicode::is_valid_utf8(path_text))
    stem = component_text(std::filesystem::path(path_text).stem());
  return source_prefix(stem ? *stem : fallback);
}

MergeEntryNames merge_entry_names(const std::filesystem::path& path) {
  const auto stem = component_text(path.stem());
  return {.name = source_prefix(stem.value_or("source")),
          .file_name = component_text(path.filename()).value_or("source")};
}

std::optional<double> time_zone_correction_h(double gap_s) {
  if (!std::isfinite(gap_s)) return std::nullopt;
  // std::round takes a half away from zero.
  const double q = 900.0 * std::round(gap_s / 900.0);
  // q is a multiple of 900, so the first test rejects only q = 0, with room for rounding. A gap of
  // 7203 s gives q = 7200, 3 s away, and passes; 700 s gives q = 900, 200 s away, and is refused.
  if (std::fabs(q) < 899.0 || std::fabs(gap_s - q) > 180.0) return std::nullopt;
  // The sign is turned because the correction undoes the gap: q = 7200 gives -2 h.
  return -q / 3600.0;
}

std::string utc_auto_text(double gap_s) {
  return localize_numbers(fmt::format("UTC auto ({:+.2f} s)", gap_s));
}

std::string zone_shift_text(double hours) {
  return fmt::format("{:+} h", hours);
}

std::string clock_shifted_note(std::string_view name, double hours) {
  return fmt::format(fmt::runtime(translate("Horloge de « {} » décalée de {:+} h.",
                                            "Clock of “{}” shifted by {:+} h.")),
                     name, hours);
}

void shift_entry_clock(MergeEntry& entry, double hours) {
  const double d = hours * 3600.0;
  Dataset& ds = entry.dataset;
  if (ds.epoch_utc) *ds.epoch_utc += d;
  // The channel moves even when the entry has no epoch; when it has both, they move by the same
  // seconds and stay in step.
  if (const auto gps = find_channel_exact(ds, "gps_unix")) {
    for (double& v : ds.channels[*gps].values) v += d;
  }
}

bool is_vbo_file_name(std::string_view file_name) {
  return logger_extension(std::filesystem::path(file_name)) == "vbo";
}

std::vector<fw::FileFilter> merge_file_filters() {
  return {fw::FileFilter{translate("Données", "Data"), opened_extensions()}};
}

void append_entry_copies(std::vector<MergeSource>& sources, std::span<const MergeEntry> entries) {
  sources.reserve(sources.size() + entries.size());
  // Entries are taken one after another; the parallel work is inside each copy.
  for (const MergeEntry& e : entries)
    sources.push_back(MergeSource{copy_side_by_side(e.dataset), e.name, e.offset_s});
}

}  // namespace vexo
