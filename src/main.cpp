// Program entry. The first argument, if any, names the file to open.
//
// Until the main window exists the program opens the file the way the window will (V3D by
// extension, logger files by their readers, else the CSV import) and prints what it holds:
// the tool that made it, the channels with their rates and units, and the position pair.
#include <fmt/core.h>

#include <filesystem>

#include "base/platform.h"
#include "data/dataset.h"
#include "data/file_meta.h"
#include "data/logger_open.h"
#include "data/position_source.h"
#include "windows/i18n.h"

namespace {

int print_session(const std::filesystem::path& path) {
  auto opened = vexo::load_data_file(path);
  if (!opened) {
    fmt::print(stderr, "{}\n", opened.error());
    return 1;
  }
  const vexo::Dataset& ds = *opened;
  const vexo::FileMeta meta = vexo::detect_file_meta(path);
  fmt::print("{}\n", ds.source);
  if (!meta.format_label.empty()) fmt::print("  {}: {}\n", vexo::translate("format", "format"), meta.format_label);
  for (const auto* field : {&meta.driver_name, &meta.track_name, &meta.car_name, &meta.date_text}) {
    if (!field->empty()) fmt::print("  {}\n", *field);
  }
  for (const auto& note : ds.notes) fmt::print("  ! {}\n", note);
  fmt::print("  {} {}\n", ds.channels.size(), vexo::translate("canaux", "channels"));
  for (const auto& ch : ds.channels) {
    const double rate = vexo::channel_sample_rate(ds, ch);
    fmt::print("    {:<32} {:>9} {:>8.1f} Hz {}\n", ch.name, vexo::paired_length(ds, ch), rate,
               ch.cal ? ch.cal->unit : std::string());
  }
  if (auto pos = vexo::best_position_candidate(ds)) {
    fmt::print("  {}: {} / {} ({})\n", vexo::translate("position", "position"), pos->lat_channel,
               pos->lng_channel, vexo::position_source_label(pos->source_kind));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fmt::print("VexoViewer {:04d}\n", VEXO_BUILD_NUMBER);
  if (argc < 2) return 0;
  return print_session(std::filesystem::path(argv[1]));
}
