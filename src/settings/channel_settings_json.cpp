#include "settings/channel_settings_json.h"

#include "data/filter_json.h"
#include "json/json_record.h"

namespace vexo {

void write_channel_cal_config(json::Writer& w, const ChannelCalConfig& v) {
  w.begin_object();
  w.field_string("channel", v.channel);
  w.field_f64("scale", v.scale);
  w.field_f64("offset", v.offset);
  w.field_string("unit", v.unit);
  w.end_object();
}

Result<ChannelCalConfig> read_channel_cal_config(json::Reader& r) {
  ChannelCalConfig v;
  const json::Member members[] = {
      json::required<json::read_text>("channel", v.channel),
      json::required_null_as_nan<json::read_f64>("scale", v.scale),
      json::required_null_as_nan<json::read_f64>("offset", v.offset),
      json::with_default<json::read_text>("unit", v.unit),
  };
  return json::value_or_error(json::read_record(r, "struct ChannelCalConfig", members),
                              std::move(v));
}

void write_channel_filter_config(json::Writer& w, const ChannelFilterConfig& v) {
  w.begin_object();
  w.field_string("channel", v.channel);
  w.key("filter");
  write_filter(w, v.filter);
  w.end_object();
}

Result<ChannelFilterConfig> read_channel_filter_config(json::Reader& r) {
  ChannelFilterConfig v;
  const json::Member members[] = {
      json::required<json::read_text>("channel", v.channel),
      json::required<read_filter>("filter", v.filter),
  };
  return json::value_or_error(json::read_record(r, "struct ChannelFilterConfig", members),
                              std::move(v));
}

void write_virtual_channel_config(json::Writer& w, const VirtualChannelConfig& v) {
  w.begin_object();
  w.field_string("channel", v.channel);
  w.field_string("formula", v.formula);
  w.end_object();
}

Result<VirtualChannelConfig> read_virtual_channel_config(json::Reader& r) {
  VirtualChannelConfig v;
  const json::Member members[] = {
      json::required<json::read_text>("channel", v.channel),
      json::required<json::read_text>("formula", v.formula),
  };
  return json::value_or_error(json::read_record(r, "struct VirtualChannelConfig", members),
                              std::move(v));
}

Result<std::vector<ChannelCalConfig>> read_channel_cal_config_list(json::Reader& r) {
  return json::read_list<read_channel_cal_config>(r);
}

Result<std::vector<ChannelFilterConfig>> read_channel_filter_config_list(json::Reader& r) {
  return json::read_list<read_channel_filter_config>(r);
}

Result<std::vector<VirtualChannelConfig>> read_virtual_channel_config_list(json::Reader& r) {
  return json::read_list<read_virtual_channel_config>(r);
}

void write_glossary_entry(json::Writer& w, const GlossaryEntry& v) {
  w.begin_object();
  w.field_string("channel", v.channel);
  w.field_string("description", v.description);
  w.end_object();
}

Result<GlossaryEntry> read_glossary_entry(json::Reader& r) {
  GlossaryEntry v;
  const json::Member members[] = {
      json::required<json::read_text>("channel", v.channel),
      json::required<json::read_text>("description", v.description),
  };
  return json::value_or_error(json::read_record(r, "struct GlossaryEntry", members), std::move(v));
}

std::string write_glossary_list_pretty(const std::vector<GlossaryEntry>& entries) {
  return json::write_document(entries, json::Form::Pretty,
                              [](json::Writer& w, const std::vector<GlossaryEntry>& list) {
                                json::write_list(w, list, write_glossary_entry);
                              });
}

Result<std::vector<GlossaryEntry>> read_glossary_document(std::string_view bytes) {
  return json::read_document(bytes, json::read_list<read_glossary_entry>);
}

}  // namespace vexo
