#include "settings/layout_config_json.h"

// Placeholder until the layout records' stored form lands.
namespace vexo {

void write_layout_config(json::Writer& w, const LayoutConfig&) {
  w.begin_object();
  w.end_object();
}
Result<LayoutConfig> read_layout_config(json::Reader&) {
  return Err("not yet");
}
std::string write_layout_config_compact(const LayoutConfig& v) {
  return json::write_document(v, json::Form::Compact, write_layout_config);
}
std::string write_layout_config_pretty(const LayoutConfig& v) {
  return json::write_document(v, json::Form::Pretty, write_layout_config);
}
Result<LayoutConfig> read_layout_document(std::string_view bytes) {
  return json::read_document(bytes, [](json::Reader& r) { return read_layout_config(r); });
}
void write_tab_config(json::Writer& w, const TabConfig&) {
  w.begin_object();
  w.end_object();
}
Result<TabConfig> read_tab_config(json::Reader&) {
  return Err("not yet");
}

}  // namespace vexo
