#pragma once
// Stored form of the working layout and of its tabs. The writers write every member in
// declared order (twenty keys: the legacy `theme` is never written), compact or pretty as
// the Writer is; the readers take an object or an array of the members, give every absent
// member its default and refuse a repeated key.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "settings/layout_config.h"

namespace vexo {

void write_layout_config(json::Writer& w, const LayoutConfig& v);
Result<LayoutConfig> read_layout_config(json::Reader& r);

// Whole documents: the compact text of the automatic save, the pretty text of a saved
// layout file, and the reading of either (only white space may follow the record).
std::string write_layout_config_compact(const LayoutConfig& v);
// The same text into `out`, emptied first, keeping its capacity: the automatic save writes the
// layout every frame, and a fresh buffer of a large layout costs more in page faults than the
// writing itself.
void write_layout_config_compact_into(std::string& out, const LayoutConfig& v);
// The texts of the windows of the last layout written through them, by tab then by window,
// each with the record it was written from.
struct KeptWindowTexts {
  struct Window {
    WindowConfig config;
    std::string text;  // empty: not written yet
  };
  std::vector<std::vector<Window>> tabs;
};
// The same text again, written only for the tabs' windows that differ from the record kept
// at their place: the automatic save writes a large layout every frame, and most frames
// change nothing.
void write_layout_config_compact_into(std::string& out, const LayoutConfig& v,
                                      KeptWindowTexts& kept);
std::string write_layout_config_pretty(const LayoutConfig& v);
Result<LayoutConfig> read_layout_document(std::string_view bytes);

void write_tab_config(json::Writer& w, const TabConfig& v);
Result<TabConfig> read_tab_config(json::Reader& r);

}  // namespace vexo
